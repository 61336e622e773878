#include "postgres_cluster.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "child_process.h"

namespace vantorra::server::testing {

namespace {

int FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (sock >= 0) close(sock);
        throw std::runtime_error("no free port");
    }
    close(sock);
    return ntohs(address.sin_port);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    const char* bin = std::getenv("VANTORRA_PG_BIN");
    bin_ = bin ? bin : "/usr/lib/postgresql/15/bin";
    if (!std::filesystem::exists(bin_ / "initdb")) {
        throw std::runtime_error("PostgreSQL is not installed: no " + (bin_ / "initdb").string());
    }
    asPostgresUser_ = geteuid() == 0;
    // /tmp rather than $TMPDIR: the postgres user must be able to reach the folder.
    std::string pattern =
        (asPostgresUser_ ? std::filesystem::path("/tmp") : std::filesystem::temp_directory_path()) /
        "vantorra-pg-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    data_ = root_ / "data";
    if (asPostgresUser_) {
        const passwd* postgres = getpwnam("postgres");
        if (postgres == nullptr) throw std::runtime_error("running as root, but there is no postgres user");
        if (chown(root_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            throw std::runtime_error("cannot hand the temporary folder to the postgres user");
        }
    }
    const ProgramResult init =
        RunProgram(AsOwner({(bin_ / "initdb").string(), "-D", data_.string(), "-A", "trust", "-E", "UTF8",
                            "--no-locale", "--no-sync", "-U", "vantorra"}));
    if (init.status != 0) throw std::runtime_error("initdb failed:\n" + init.output);

    // Another process may take the free port before the server binds it: try a few.
    std::string log;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                                    root_.string() +
                                    " -c fsync=off -c full_page_writes=off -c max_connections=200";
        const ProgramResult start =
            RunProgram(AsOwner({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-l",
                                (root_ / "server.log").string(), "-w", "-t", "30", "-o", options, "start"}));
        if (start.status == 0) return;
        log = start.output + ReadFile(root_ / "server.log");
    }
    throw std::runtime_error("PostgreSQL did not start:\n" + log);
}

PostgresCluster::~PostgresCluster() {
    RunProgram(AsOwner({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-m", "immediate", "-w", "stop"}));
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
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
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        throw std::runtime_error(statement + " failed: " + PQerrorMessage(connection.get()));
    }
}

std::string PostgresCluster::NewSchemaUrl() {
    const std::string schema = "test_" + std::to_string(getpid()) + "_" + std::to_string(++schemas_);
    Execute("CREATE SCHEMA " + schema);
    return AdminUrl() + "?options=-csearch_path%3D" + schema;
}

void PostgresCluster::Checkpoint() { Execute("CHECKPOINT"); }

}  // namespace vantorra::server::testing
