/*
 * Runs a throwaway PostgreSQL server for tests and hands out connection URLs, with a fresh schema
 * per request. The first call to Shared starts it: the constructor creates the data directory with
 * initdb, then starts the server on a free loopback port. Later work goes through AdminUrl, which
 * needs that port, and Execute, which opens its own connection for one statement. The server tools
 * go through AsOwner, because PostgreSQL refuses to run as root.
 */
#include "postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/loopback.h"

namespace vantorra::server::testing {

using test_support::ProgramResult;
using test_support::RunProgram;

namespace {

// As root the tools run as the postgres user, who must be able to reach the folder: /tmp rather
// than $TMPDIR.
std::filesystem::path TempParent() {
    return geteuid() == 0 ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path();
}

// The server's log, to show why it did not start ("" when it wrote none).
std::string ServerLog(const std::filesystem::path& path) {
    return std::filesystem::exists(path) ? test_support::ReadFile(path) : std::string();
}

}  // namespace

// Built on first use and stopped at normal process exit. If the constructor throws, the static
// stays uninitialised and the next call tries again.
PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() : root_(TempParent()) {
    const char* bin = std::getenv("VANTORRA_PG_BIN");
    bin_ = bin ? bin : "/usr/lib/postgresql/15/bin";
    if (!std::filesystem::exists(bin_ / "initdb")) {
        throw std::runtime_error("PostgreSQL is not installed: no " + (bin_ / "initdb").string());
    }
    // Set before the first AsOwner call, which reads it. The folder must also change owner before
    // initdb, which creates the data directory inside it as that user.
    asPostgresUser_ = geteuid() == 0;
    data_ = root_.path() / "data";
    if (asPostgresUser_) {
        const passwd* postgres = getpwnam("postgres");
        if (postgres == nullptr) throw std::runtime_error("running as root, but there is no postgres user");
        if (chown(root_.path().c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            throw std::runtime_error("cannot hand the temporary folder to the postgres user");
        }
    }
    // Trust authentication is why AdminUrl carries no password; the -U name becomes the superuser
    // that it logs in as.
    const ProgramResult init =
        RunProgram(AsOwner({(bin_ / "initdb").string(), "-D", data_.string(), "-A", "trust", "-E", "UTF8",
                            "--no-locale", "--no-sync", "-U", "vantorra"}));
    if (init.status != 0) throw std::runtime_error("initdb failed:\n" + init.output);

    // Another process may take the free port before the server binds it: try a few.
    std::string log;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = test_support::FreeLoopbackPort();
        // The Unix socket goes into the temporary folder too. Durability is switched off for
        // speed, as the data need not survive a crash.
        const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                                    root_.path().string() +
                                    " -c fsync=off -c full_page_writes=off -c max_connections=200";
        // With -w, pg_ctl waits up to 30 seconds for the server to be ready, so status 0 means
        // Execute can connect.
        const ProgramResult start =
            RunProgram(AsOwner({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-l",
                                root_.File("server.log"), "-w", "-t", "30", "-o", options, "start"}));
        if (start.status == 0) return;
        log = start.output + ServerLog(root_.path() / "server.log");
    }
    throw std::runtime_error("PostgreSQL did not start:\n" + log);
}

PostgresCluster::~PostgresCluster() {
    // Immediate mode skips the shutdown checkpoint. Waiting matters because root_ is destroyed
    // right after this body.
    RunProgram(AsOwner({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-m", "immediate", "-w", "stop"}));
}

std::vector<std::string> PostgresCluster::AsOwner(std::vector<std::string> argv) const {
    if (!asPostgresUser_) return argv;
    // runuser lives in sbin, which a test runner's PATH may leave out.
    std::string runuser = "runuser";
    for (const char* candidate : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
        if (access(candidate, X_OK) == 0) {
            runuser = candidate;
            break;
        }
    }
    // The "--" ends runuser's own options, so {"initdb", "-D", d} becomes {runuser, "-u",
    // "postgres", "--", "initdb", "-D", d} and -D still reaches initdb.
    argv.insert(argv.begin(), {runuser, "-u", "postgres", "--"});
    return argv;
}

std::string PostgresCluster::AdminUrl() const {
    return "postgresql://vantorra@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

void PostgresCluster::Execute(const std::string& statement) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(AdminUrl().c_str()), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot connect to the test cluster: ") +
                                 PQerrorMessage(connection.get()));
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), statement.c_str()),
                                                         &PQclear);
    // A null result counts as a fatal error here, so it throws as well. Rows from a query are
    // accepted but dropped.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        throw std::runtime_error(statement + " failed: " + PQerrorMessage(connection.get()));
    }
}

// With process id 4242 and the counter at 1, the schema is test_4242_1. The URL sets it as
// search_path, so unqualified table names resolve there; %3D is an escaped '=' inside the options
// value.
std::string PostgresCluster::NewSchemaUrl() {
    const std::string schema = "test_" + std::to_string(getpid()) + "_" + std::to_string(++schemas_);
    Execute("CREATE SCHEMA " + schema);
    return AdminUrl() + "?options=-csearch_path%3D" + schema;
}

void PostgresCluster::Checkpoint() { Execute("CHECKPOINT"); }

}  // namespace vantorra::server::testing
