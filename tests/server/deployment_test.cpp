// The service as it is deployed (server/deploy): PostgreSQL, two service processes and nginx in
// front with the shipped configuration, over TLS, all on 127.0.0.1. nginx listens three times:
// for both processes (balanced) and for each process alone, so that a test can upload through
// one process and read through the other.

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "postgres_cluster.h"
#include "raw_socket.h"
#include "server_fixture.h"
#include "test_support/child_process.h"
#include "test_support/files.h"
#include "test_support/loopback.h"

namespace vantorra::server::testing {
namespace {

using test_support::ChildProcess;
using test_support::RunProgram;

const std::string kLevelTag(protocol::kDefaultLevelTagId);
const std::string kInfoTag(protocol::kDefaultLevelInfoTagId);
// Points into the source tree through a path set at build time, so the tests read the shipped
// snippets themselves and not a copy that could fall behind.
const std::filesystem::path kNginxConfig = std::filesystem::path(VANTORRA_SOURCE_DIR) / "server/deploy/nginx";

// Returns the first of the two paths that is executable, or an empty string, which SetUp checks
// before anything is started. Full paths are used because /usr/sbin is often not in a normal
// user's PATH.
std::string NginxProgram() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (access(candidate, X_OK) == 0) return candidate;
    return {};
}

// What an answer through nginx says: its status, body and the process that served it.
struct Answer {
    // 0 stands for no answer at all, which no HTTP response can have as its status.
    int status = 0;
    std::string body;
    std::string servedBy;  // "127.0.0.1:PORT" of the service process
};

// Builds the deployment from the bottom up: database, certificate, two service processes, then
// nginx. The order is fixed, since the processes need the database URL and nginx needs the
// certificate files and both process ports.
class Deployment : public ::testing::Test {
   protected:
    void SetUp() override {
        if (NginxProgram().empty()) {
            // A missing nginx fails the test unless the environment variable asks for a skip, so a
            // badly prepared machine does not pass unnoticed.
            if (std::getenv("VANTORRA_SKIP_NGINX")) GTEST_SKIP() << "nginx is not installed";
            FAIL() << "nginx is not installed (scripts/packages.txt lists it)";
        }
        try {
            database_ = PostgresCluster::Shared().NewSchemaUrl();
        } catch (const std::exception& error) {
            if (SkipPostgres()) GTEST_SKIP() << error.what();
            FAIL() << error.what();
        }
        // A self-signed certificate whose key has no passphrase, so nginx can load it unattended.
        // The clients connect to an IP address and check it against the certificate, hence the
        // subjectAltName entry of type IP.
        const test_support::ProgramResult certificate =
            RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        dir_.File("key.pem"), "-out", dir_.File("cert.pem"), "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        ASSERT_EQ(certificate.status, 0) << certificate.output;
        for (int i = 0; i < 2; ++i) {
            processPorts_[i] = Launch(i);
            // Launch returns a value, so it cannot use ASSERT itself; it records the failure and
            // returns 0. Stopping here keeps port 0 out of the nginx configuration.
            ASSERT_NE(processPorts_[i], 0);
        }
        StartNginx();
    }

    // A service process on the test's database, trusting nginx's X-Real-IP.
    int Launch(int which) {
        // Port 0 lets the system choose a free port, so the two processes and other test runs do
        // not collide. The service reports the chosen port in its first line of output.
        processes_[which] = std::make_unique<ChildProcess>(std::vector<std::string>{
            VANTORRA_CONTENT_SERVER, "--listen", "127.0.0.1:0", "--database", database_, "--access-log",
            "off", "--trusted-proxy", "127.0.0.1", "--threads", "32", "--db-connections", "8"});
        // Reading this line also serves as the wait for readiness: nginx is not started before
        // both processes have said that they listen.
        const std::string line = processes_[which]->ReadLine(30000);
        if (line.rfind("listening on ", 0) != 0) {
            ADD_FAILURE() << "the service did not start: " << line;
            return 0;
        }
        return std::stoi(line.substr(line.rfind(':') + 1));
    }

    void StartNginx() {
        // Writes one TLS server block. It sets $vantorra_upstream to the group this port should
        // use and includes the shipped snippets. The added X-Served-By header carries the upstream
        // address, and "always" puts it on error answers too. If nginx tries a second process,
        // $upstream_addr lists both addresses, so a comparison with ServedBy also shows that the
        // first attempt answered.
        const auto server = [&](int port, const std::string& upstream) {
            return "  server {\n    listen 127.0.0.1:" + std::to_string(port) +
                   " ssl;\n    ssl_certificate " + dir_.File("cert.pem") + ";\n    ssl_certificate_key " +
                   dir_.File("key.pem") + ";\n    include " +
                   (kNginxConfig / "vantorra-content-tls.conf").string() +
                   ";\n    add_header X-Served-By $upstream_addr always;\n    set $vantorra_upstream " +
                   upstream + ";\n    include " + (kNginxConfig / "vantorra-content-proxy.conf").string() +
                   ";\n  }\n";
        };
        const auto process = [&](int which) { return "127.0.0.1:" + std::to_string(processPorts_[which]); };
        // The ports are chosen here because nginx, unlike the service, needs fixed numbers in its
        // configuration.
        bothPort_ = test_support::FreeLoopbackPort();
        firstPort_ = test_support::FreeLoopbackPort();
        secondPort_ = test_support::FreeLoopbackPort();
        std::filesystem::create_directories(dir_.path() / "nginx");
        // The shipped snippets as they are; only the zones get a rate fit for one test client
        // doing the work of many players (the shipped zones allow 20 requests a second).
        const std::string config =
            "daemon off;\nmaster_process off;\npid " + dir_.File("nginx/nginx.pid") + ";\nerror_log " +
            dir_.File("nginx/error.log") + " warn;\nevents { worker_connections 1024; }\nhttp {\n" +
            "  access_log off;\n  client_body_temp_path " + dir_.File("nginx/body") +
            ";\n  proxy_temp_path " + dir_.File("nginx/proxy") + ";\n  fastcgi_temp_path " +
            dir_.File("nginx/fastcgi") + ";\n  uwsgi_temp_path " + dir_.File("nginx/uwsgi") +
            ";\n  scgi_temp_path " + dir_.File("nginx/scgi") +
            ";\n  limit_conn_zone $binary_remote_addr zone=vantorra_connections:1m;\n"
            "  limit_req_zone $binary_remote_addr zone=vantorra_requests:1m rate=5000r/s;\n"
            "  upstream vantorra_content {\n    server " +
            process(0) + " max_fails=1 fail_timeout=30s;\n    server " + process(1) +
            " max_fails=1 fail_timeout=30s;\n    keepalive 32;\n    keepalive_timeout 4s;\n  }\n" +
            "  upstream vantorra_first {\n    server " + process(0) +
            ";\n    keepalive 8;\n    keepalive_timeout 4s;\n  }\n" +
            "  upstream vantorra_second {\n    server " + process(1) +
            ";\n    keepalive 8;\n    keepalive_timeout 4s;\n  }\n" + server(bothPort_, "vantorra_content") +
            server(firstPort_, "vantorra_first") + server(secondPort_, "vantorra_second") + "}\n";
        // "daemon off" and "master_process off" keep nginx a single process and a direct child, so
        // nginx_ refers to the process that serves. The pid, log and temporary paths lie in the
        // test's folder, since the default ones usually need root. In the balanced group one
        // failed attempt takes a process out for 30 seconds, which the kill test relies on; the
        // other two groups have one process each and cannot fall back.
        test_support::WriteFile(dir_.path() / "nginx/nginx.conf", config);
        // The -e option sets the error log used before the configuration is read; without it nginx
        // would first try its built-in path.
        nginx_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{NginxProgram(), "-p", dir_.File("nginx/"), "-e",
                                     dir_.File("nginx/error.log"), "-c", dir_.File("nginx/nginx.conf")});
        // One deadline of 10 seconds for the three ports together, not for each.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (const int port : {bothPort_, firstPort_, secondPort_}) {
            // A plain TCP connection is enough to see that nginx listens; no TLS handshake is
            // made. Each try opens a new socket and drops it at once.
            while (!RawSocket(port).connected()) {
                // This ASSERT leaves only StartNginx. As the call is the last step of SetUp,
                // nothing else runs after it, and the fatal failure keeps the test body from
                // starting.
                ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                    << "nginx did not start:\n"
                    << (std::filesystem::exists(dir_.path() / "nginx/error.log")
                            ? test_support::ReadFile(dir_.path() / "nginx/error.log")
                            : "");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    // Has the same form as nginx's $upstream_addr, so it can be compared with Answer::servedBy as
    // plain text.
    std::string ServedBy(int which) const { return "127.0.0.1:" + std::to_string(processPorts_[which]); }

    // A TLS client of one of nginx's ports that checks the test's certificate.
    std::unique_ptr<httplib::SSLClient> Client(int port) const {
        auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        // The self-signed certificate is its own root, so it is given as the CA file. With
        // verification on, a wrong certificate makes the request fail, which a Session reports as
        // status 0.
        client->set_ca_cert_path(dir_.File("cert.pem"));
        client->enable_server_certificate_verification(true);
        // Keeps one connection open for a client's many calls instead of a TLS handshake for each.
        client->set_keep_alive(true);
        client->set_read_timeout(30);
        client->set_write_timeout(30);
        return client;
    }

    // Members are destroyed in reverse order, so the folder with the configuration, key and logs
    // goes after nginx_ and processes_.
    TempDir dir_;
    std::string database_;
    std::unique_ptr<ChildProcess> processes_[2];
    int processPorts_[2] = {0, 0};
    std::unique_ptr<ChildProcess> nginx_;
    int bothPort_ = 0;
    int firstPort_ = 0;
    int secondPort_ = 0;
};

// One player's calls through one nginx port.
class Session {
   public:
    // Takes over the client. A Session is used by one thread at a time; the tests give each thread
    // its own.
    explicit Session(std::unique_ptr<httplib::SSLClient> client) : client_(std::move(client)) {}
    Answer SignIn(const std::optional<std::string>& kept = std::nullopt) {
        const Answer answer = Read(client_->Post(std::string(protocol::kSignInPath).c_str(),
                                                 protocol::WriteSignInRequest(kept), "application/json"));
        // The token changes only on success, so a failed sign-in leaves an earlier one in use.
        if (answer.status == 200) token_ = protocol::ReadSignIn(answer.body).token;
        return answer;
    }
    // Lets a second Session act as a player who signed in elsewhere, without a sign-in of its own.
    void UseToken(const std::string& token) { token_ = token; }
    const std::string& token() const { return token_; }
    Answer Get(const std::string& path) { return Read(client_->Get(path.c_str(), Auth())); }
    Answer Put(const std::string& path) { return Read(client_->Put(path.c_str(), Auth(), "", "text/plain")); }
    Answer Delete(const std::string& path) { return Read(client_->Delete(path.c_str(), Auth())); }
    // The name doubles as the custom identifier, and the item is public so that other players can
    // read it back. The data part has a file name and a content type, which makes it a file upload
    // in the form.
    Answer Upload(const std::string& name, const std::string& tag, const std::string& data) {
        const httplib::MultipartFormDataItems parts = {{"name", name, "", ""},
                                                       {"customId", name, "", ""},
                                                       {"isPublic", "true", "", ""},
                                                       {"tagIds", tag, "", ""},
                                                       {"data", data, "level.json", "application/json"}};
        return Read(client_->Post(std::string(protocol::kContentPath).c_str(), Auth(), parts));
    }

   private:
    static Answer Read(const httplib::Result& result) {
        // A request without a response becomes an Answer with status 0, so callers can compare
        // statuses without testing for a missing result.
        if (!result) return {};
        return {result->status, result->body, result->get_header_value("X-Served-By")};
    }
    // Built anew for each call, so a token set by SignIn or UseToken applies from the next request
    // on.
    httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token_}}; }
    std::unique_ptr<httplib::SSLClient> client_;
    std::string token_;
};

// Players at once, half uploading through the first process and reading, subscribing and
// deleting through the second, half the other way round.
TEST_F(Deployment, UploadsThroughOneProcessAreSeenThroughTheOther) {
    constexpr int kPlayers = 6;
    constexpr int kRounds = 4;
    std::vector<std::thread> players;
    std::mutex mutex;
    std::vector<std::string> failures;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&, p] {
            // Problems are collected under the mutex and reported by the main thread. "return
            // fail(...)" also ends this player's thread, since the later steps build on the failed
            // one.
            const auto fail = [&](const std::string& what, const Answer& answer) {
                std::lock_guard lock(mutex);
                failures.push_back("player " + std::to_string(p) + ": " + what + ": " +
                                   std::to_string(answer.status) + " " + answer.body.substr(0, 200) +
                                   " (served by " + answer.servedBy + ")");
            };
            // Players 0, 2 and 4 write through the first process, players 1, 3 and 5 through the
            // second.
            const int up = p % 2;
            Session writer(Client(up == 0 ? firstPort_ : secondPort_));
            Session reader(Client(up == 0 ? secondPort_ : firstPort_));
            const Answer signIn = writer.SignIn();
            if (signIn.status != 200) return fail("sign-in", signIn);
            // The reader never signs in: a token issued by one process must be accepted by the
            // other at once.
            reader.UseToken(writer.token());
            for (int round = 0; round < kRounds; ++round) {
                // Unique for each player and round, for example "word3x2", so the search below
                // finds one info item however many players upload at the same moment.
                const std::string word = "word" + std::to_string(p) + "x" + std::to_string(round);
                // The filler grows from 1000 characters (player 0, round 0) to 24000 (player 5,
                // round 3), so data mixed up between players or rounds would differ in length as
                // well.
                const std::string levelText =
                    LevelFileText(word, std::string(1000 * (round + 1) * (p + 1), 'l'));
                const Answer level = writer.Upload(word, kLevelTag, levelText);
                // Checks that this port really leads to the intended process. Without it the test
                // could pass with one process doing all the work.
                if (level.status != 201 || level.servedBy != ServedBy(up)) return fail("level upload", level);
                const std::string levelId = protocol::ReadItem(level.body).id;
                const Answer info = writer.Upload(word, kInfoTag, LevelInfoText(word, levelId));
                if (info.status != 201) return fail("info upload", info);
                const std::string infoId = protocol::ReadItem(info.body).id;

                const Answer listed = reader.Get("/v1/content?tags=" + kInfoTag + "&search=" + word);
                if (listed.status != 200 || listed.servedBy != ServedBy(1 - up))
                    return fail("listing", listed);
                const protocol::ContentPage page = protocol::ReadPage(listed.body);
                // The level item has the same word in its name; the tag filter has to leave it out
                // for the total to be 1.
                if (page.total != 1 || page.results.at(0).id != infoId)
                    return fail("listing's items", listed);
                const Answer data = reader.Get("/v1/content/" + levelId + "/data");
                if (data.status != 200 || data.body != levelText) return fail("download", data);
                if (const Answer put = reader.Put("/v1/content/" + levelId + "/subscription");
                    put.status != 204)
                    return fail("subscription", put);
                // The subscription was made through the other process, so the flag and the count
                // must come from the shared database.
                const Answer item = writer.Get("/v1/content/" + levelId + "?statistics=true");
                if (item.status != 200 || !protocol::ReadItem(item.body).isSubscribed ||
                    protocol::ReadItem(item.body).statistics->subscriptionCount->allTime != 1)
                    return fail("subscribed item", item);
                // Deleted through one process and looked up through the other. This also leaves
                // nothing behind for the next round.
                for (const std::string& id : {levelId, infoId}) {
                    if (const Answer removed = reader.Delete("/v1/content/" + id); removed.status != 204)
                        return fail("deletion", removed);
                    if (const Answer gone = writer.Get("/v1/content/" + id); gone.status != 404)
                        return fail("deleted item", gone);
                }
            }
        });
    }
    // After the joins no thread touches failures any more, so the loop below reads it without the
    // mutex.
    for (std::thread& player : players) player.join();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    // Through the balanced port both processes serve.
    Session anyone(Client(bothPort_));
    std::set<std::string> servers;
    // Eight requests taken in turn reach both processes. A request without an answer would add an
    // empty string to the set and fail the comparison.
    for (int i = 0; i < 8; ++i) servers.insert(anyone.SignIn().servedBy);
    EXPECT_EQ(servers, (std::set<std::string>{ServedBy(0), ServedBy(1)}));
}

// Uploads through the balanced port while the first process is killed: nginx sends the rest to
// the second, and every upload that was acknowledged (201) is there, whole.
TEST_F(Deployment, NoAcknowledgedUploadIsLostWhenAProcessIsKilled) {
    constexpr int kThreads = 8;
    constexpr std::size_t kBeforeKill = 40;
    constexpr std::size_t kAfterKill = 40;
    // Guards everything declared below up to the threads: the two maps, the counter and both
    // flags.
    std::mutex mutex;
    std::condition_variable progress;
    std::map<std::string, std::string> acknowledged;  // data by item identifier
    std::map<int, int> refusals;                      // count by status (0: no answer)
    std::size_t afterKill = 0;
    bool killed = false;
    bool stop = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Session uploader(Client(bothPort_));
            // Tries again until it is signed in. The check of stop in the body keeps a thread that
            // never gets in from blocking the join at the end.
            while (uploader.SignIn().status != 200) {
                std::lock_guard lock(mutex);
                if (stop) return;
            }
            for (int i = 0;; ++i) {
                {
                    // The lock has its own block so that it is released before the upload; held
                    // longer, it would let only one thread upload at a time.
                    std::lock_guard lock(mutex);
                    if (stop) return;
                }
                const std::string name = "burst-" + std::to_string(t) + "-" + std::to_string(i);
                // The filler length is spread over 0 to 149999: thread 0 starts with 0, thread 1
                // with 104729, thread 2 with 59458. The uploads thus take different times, and the
                // kill can meet them at different stages.
                const std::string data =
                    LevelFileText(name, std::string((i * 7919 + t * 104729) % 150000, 'c'));
                const Answer answer = uploader.Upload(name, kLevelTag, data);
                std::lock_guard lock(mutex);
                if (answer.status == 201) {
                    // An upload is recorded only once its 201 has arrived, because that answer is
                    // the promise the test holds the service to.
                    acknowledged[protocol::ReadItem(answer.body).id] = data;
                    // Counts answers recorded after the kill, which can include uploads sent
                    // before it. Each of the 8 threads has at most one of those, so of the 40
                    // awaited at least 32 began after the kill.
                    if (killed) ++afterKill;
                    progress.notify_all();
                } else {
                    ++refusals[answer.status];
                }
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(progress.wait_for(lock, std::chrono::seconds(60),
                                      [&] { return acknowledged.size() >= kBeforeKill; }));
        // The signal is sent and the flag set under the same lock, so no upload can be recorded
        // between the two.
        processes_[0]->Signal(SIGKILL);
        killed = true;
        // The result is kept and checked only after the threads have stopped, since returning
        // while they run would end the whole test program.
        const bool done =
            progress.wait_for(lock, std::chrono::seconds(60), [&] { return afterKill >= kAfterKill; });
        stop = true;
        // The threads need the mutex to see stop and to record their last answer, so joining them
        // with the lock held would never return.
        lock.unlock();
        for (std::thread& thread : threads) thread.join();
        ASSERT_TRUE(done) << "uploads stopped after the kill";
    }
    // Confirms that the process died from this signal and had not already ended by itself.
    const int status = processes_[0]->Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Only uploads in flight at the kill may have failed, and only as nginx's 502.
    int failed = 0;
    for (const auto& [code, count] : refusals) {
        // An entry for status 0 fails here as well: nginx has to answer even when the process
        // behind it disappears.
        EXPECT_EQ(code, 502) << count << " uploads got " << code;
        failed += count;
    }
    // Each thread has one upload under way at a time, so the kill can break at most 8. More would
    // mean that nginx went on sending requests to the dead process.
    EXPECT_LE(failed, kThreads);

    // Uses the port of the surviving process alone. The checker is a new player, who can read the
    // items because they were uploaded as public.
    Session checker(Client(secondPort_));
    ASSERT_EQ(checker.SignIn().status, 200);
    for (const auto& [id, data] : acknowledged) {
        const Answer stored = checker.Get("/v1/content/" + id + "/data");
        ASSERT_EQ(stored.status, 200) << id << " was acknowledged and is gone";
        // Compares inside EXPECT_TRUE so that a failure does not print two texts of up to about
        // 150000 characters.
        EXPECT_TRUE(stored.body == data) << id << " came back changed";
    }
    const Answer listed = checker.Get("/v1/content?limit=1&tags=" + kLevelTag);
    ASSERT_EQ(listed.status, 200);
    // At least, not exactly: an upload may have been stored just before the kill while its answer
    // was lost. The limit of 1 keeps the answer small, as only the total matters.
    EXPECT_GE(protocol::ReadPage(listed.body).total, static_cast<std::int64_t>(acknowledged.size()));
    // Puts both counts into the test report, where they show how many uploads the kill really met.
    RecordProperty("acknowledged", static_cast<int>(acknowledged.size()));
    RecordProperty("failedInFlight", failed);
}

// The shipped site file itself (TLS on 443, the redirect from 80, the upstream group) is one
// nginx accepts, with the snippets of this folder and a certificate in place.
TEST_F(Deployment, ShippedSiteConfigurationIsAccepted) {
    // The changes are made to a copy in memory; the shipped file stays as it is.
    std::string site = test_support::ReadFile(kNginxConfig / "vantorra-content.conf");
    // Replaces each occurrence and goes on searching behind the inserted text, so a replacement
    // that contains the searched text is not replaced again and the loop ends.
    const auto replace = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = site.find(from); at != std::string::npos; at = site.find(from, at + to.size()))
            site.replace(at, from.size(), to);
    };
    // The three replacements touch only paths that exist on a deployed machine; the rest of the
    // file reaches nginx unchanged.
    replace("/etc/nginx/snippets/", kNginxConfig.string() + "/");
    replace("/etc/letsencrypt/live/content.example.org/fullchain.pem", dir_.File("cert.pem"));
    replace("/etc/letsencrypt/live/content.example.org/privkey.pem", dir_.File("key.pem"));
    test_support::WriteFile(dir_.path() / "site.conf", site);
    // The site file is meant to be included inside an http block, so a small main configuration
    // supplies that block and the events section nginx insists on.
    test_support::WriteFile(dir_.path() / "check.conf", "pid " + dir_.File("check.pid") +
                                                            ";\nevents {}\nhttp {\n  include " +
                                                            dir_.File("site.conf") + ";\n}\n");
    // With -t nginx checks the configuration and exits without serving. Its exit status is the
    // result, and its messages name the offending directive when the check fails.
    const test_support::ProgramResult check =
        RunProgram({NginxProgram(), "-t", "-p", dir_.File(""), "-e", dir_.File("check.log"), "-c",
                    dir_.File("check.conf")});
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
}  // namespace vantorra::server::testing
