#pragma once
// A throwaway PostgreSQL cluster for the tests of one test process: initdb into a temporary
// folder, started on a free port of 127.0.0.1 with fsync off, stopped and removed at exit. As
// root the tools run as the postgres user (initdb refuses root); as anyone else they run
// directly. $VANTORRA_PG_BIN names the tools' folder (default /usr/lib/postgresql/15/bin).

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace vantorra::server::testing {

class PostgresCluster {
   public:
    // The process's cluster, started on first use. Throws std::runtime_error (with the server's
    // log) when it cannot start.
    static PostgresCluster& Shared();

    // A URL of a new, empty schema of its own: every test gets a fresh database this way without
    // the cost of CREATE DATABASE.
    std::string NewSchemaUrl();

    // Writes everything to the data files, so a test can look at what the database keeps.
    void Checkpoint();
    const std::filesystem::path& dataDirectory() const { return data_; }

    ~PostgresCluster();

   private:
    PostgresCluster();
    std::string AdminUrl() const;
    std::vector<std::string> AsOwner(std::vector<std::string> argv) const;
    void Execute(const std::string& statement);

    test_support::TempDir root_;
    std::filesystem::path data_;
    std::filesystem::path bin_;
    int port_ = 0;
    int schemas_ = 0;
    bool asPostgresUser_ = false;
};

}  // namespace vantorra::server::testing
