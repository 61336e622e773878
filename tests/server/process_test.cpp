// The vantorra-content-server program: it keeps every acknowledged upload across a SIGKILL, and
// a SIGTERM lets the request in flight finish before it exits.

#include <signal.h>
#include <sys/wait.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "raw_socket.h"
#include "server_fixture.h"
#include "test_support/child_process.h"

namespace vantorra::server::testing {
namespace {

using test_support::ChildProcess;

// A std::string, because the form items below hold strings; uploads in this file's burst all carry
// this one tag.
const std::string kLevelTag(protocol::kDefaultLevelTagId);

// Runs the server as a separate process, so that a test can send it real signals. The database
// belongs to the test and outlives the process, so a second Launch() on it shows what was really
// stored.
class ServerProcess : public ServerTest {
   protected:
    // Starts the program on the test's database and returns its port (0 when it did not start).
    int Launch() {
        // Port 0 has the system pick a free port, so the real one is known only from the line the
        // program prints. The three limits are passed as 0 because the burst below comes from a
        // single player and address. A second call replaces the previous process, which both tests
        // have waited for by then.
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            VANTORRA_CONTENT_SERVER, "--listen", "127.0.0.1:0", "--database", *database_, "--access-log",
            "off", "--rate-per-player", "0", "--rate-per-address", "0", "--connections-per-address", "0",
            "--threads", "32", "--db-connections", "8"});
        const std::string line = process_->ReadLine(30000);
        const std::size_t colon = line.rfind(':');
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
            // ADD_FAILURE records the failure and goes on, whereas an ASSERT macro can't be used
            // in a function that returns a value. Callers must therefore check for 0 themselves.
            ADD_FAILURE() << "the server did not start: \"" << line << "\"";
            return 0;
        }
        return std::stoi(line.substr(colon + 1));
    }

    std::unique_ptr<ChildProcess> process_;
};

// What an acknowledged upload must still look like after the restart.
struct Sent {
    std::string name;
    std::string data;
};

// Eight threads upload without pause until the server is killed under them. The restarted server
// is then checked twice: each acknowledged item must be there unchanged, and each item it lists
// must be one that was attempted, with its complete data.
TEST_P(ServerProcess, AcknowledgedUploadsSurviveSigkill) {
    const int port = Launch();
    ASSERT_NE(port, 0);
    Player uploader(port);
    uploader.SignIn();

    std::mutex mutex;
    std::condition_variable progress;
    // Two maps with different keys: the identifier is known only from the server's answer, so an
    // upload whose answer got lost can be found only by its name. The mutex guards both maps and
    // `killed` while the threads run.
    std::map<std::string, Sent> acknowledged;      // by item identifier
    std::map<std::string, std::string> attempted;  // data by name, sent or not
    bool killed = false;
    constexpr int kThreads = 8;
    constexpr std::size_t kKillAfter = 80;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop changes it; the rest is shared by reference
        // and must outlive the threads.
        threads.emplace_back([&, t] {
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            const httplib::Headers auth = {{"Authorization", "Bearer " + uploader.token()}};
            // No upper bound: a thread ends when it sees `killed`, loses the server or gets an
            // unexpected status. The filler length varies with both counters: for t = 2 and i = 1
            // it is (7919 + 209458) % 200000 = 17377.
            for (int i = 0;; ++i) {
                const std::string name = "burst-" + std::to_string(t) + "-" + std::to_string(i);
                // Levels of varying size, up to about 200 KiB, so some writes span many pages.
                const std::string data =
                    LevelFileText(name, std::string((i * 7919 + t * 104729) % 200000, 'c'));
                {
                    // The attempt is noted before the request goes out, since the server may store
                    // an upload and die before answering. The lock is released before the request,
                    // so the uploads really overlap.
                    std::lock_guard lock(mutex);
                    if (killed) return;
                    attempted[name] = data;
                }
                // customId repeats the name, which lets the listing below be matched with
                // `attempted`.
                const httplib::MultipartFormDataItems parts = {
                    {"name", name, "", ""},
                    {"customId", name, "", ""},
                    {"isPublic", "true", "", ""},
                    {"tagIds", kLevelTag, "", ""},
                    {"data", data, "level.json", "application/json"}};
                httplib::Result result = http.Post("/v1/content", auth, parts);
                if (!result) return;  // the server is gone
                if (result->status != 201) {
                    ADD_FAILURE() << name << ": " << result->status << " " << result->body;
                    return;
                }
                std::lock_guard lock(mutex);
                acknowledged[protocol::ReadItem(result->body).id] = Sent{name, data};
                progress.notify_all();
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(progress.wait_for(lock, std::chrono::seconds(60),
                                      [&] { return acknowledged.size() >= kKillAfter; }));
        // The signal and the flag share one locked section, so a thread that comes to its next
        // round afterwards stops there. An answer already received may still be added to
        // `acknowledged` later, and rightly counts.
        process_->Signal(SIGKILL);
        killed = true;
    }
    // The wait status must show death by SIGKILL; a server that had crashed or exited earlier
    // would fail here.
    const int status = process_->Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Once the threads are joined, the maps are read without the lock.
    for (std::thread& thread : threads) thread.join();
    uploader.http().stop();

    const int restarted = Launch();
    ASSERT_NE(restarted, 0);
    Player checker(restarted);
    checker.SignIn();
    for (const auto& [id, sent] : acknowledged) {
        const protocol::ContentItem item = checker.Item(id, false);
        EXPECT_EQ(item.name, sent.name);
        httplib::Result data = checker.Get("/v1/content/" + id + "/data");
        ASSERT_TRUE(data);
        ASSERT_EQ(data->status, 200) << sent.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two bodies of up to 200 KB.
        EXPECT_TRUE(data->body == sent.data) << sent.name << " came back changed";
    }
    // An upload the server committed but could not acknowledge may be there too, but whole.
    std::int64_t listed = 0;
    // Pages are read until an empty one, not until a short one. With 130 items the offsets are 0,
    // 100 and 200, and the total is compared on the third page.
    for (std::int64_t offset = 0;; offset += 100) {
        const protocol::ContentPage page = checker.List("limit=100&offset=" + std::to_string(offset));
        for (const protocol::ContentItem& item : page.results) {
            ++listed;
            // Checked first because operator[] below would quietly add an empty entry for an
            // unknown name.
            ASSERT_TRUE(attempted.count(item.customId)) << item.customId;
            httplib::Result data = checker.Get("/v1/content/" + item.id + "/data");
            ASSERT_TRUE(data);
            EXPECT_TRUE(data->body == attempted[item.customId]) << item.customId << " is incomplete";
        }
        if (page.results.empty()) {
            EXPECT_EQ(page.total, listed);
            break;
        }
    }
    // More than the acknowledged items is fine: each of the eight threads can have had one upload
    // unanswered at the kill.
    EXPECT_GE(listed, static_cast<std::int64_t>(acknowledged.size()));
}

TEST_P(ServerProcess, SigtermLetsTheRequestInFlightFinish) {
    const int port = Launch();
    ASSERT_NE(port, 0);
    Player player(port);
    player.SignIn();

    // The form is written by hand so that it can be sent in two pieces. Half of its length falls
    // among the 100000 bytes of the data part.
    const std::string body =
        "--B\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nLast words\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"isPublic\"\r\n\r\ntrue\r\n"
        "--B\r\nContent-Disposition: form-data; name=\"data\"; filename=\"d\"\r\n\r\n" +
        std::string(100000, 'w') + "\r\n--B--\r\n";
    RawSocket upload(port);
    ASSERT_TRUE(upload.connected());
    ASSERT_TRUE(upload.Send("POST /v1/content HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                            player.token() +
                            "\r\nContent-Type: multipart/form-data; boundary=B\r\nExpect: 100-continue\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n"));
    // The server answers 100 Continue once it serves the request and waits for the body.
    ASSERT_NE(upload.ReceiveUntil("\r\n\r\n").find("100 Continue"), std::string::npos);
    // Holding back the second half keeps the request unfinished while the signal arrives.
    ASSERT_TRUE(upload.Send(std::string_view(body).substr(0, body.size() / 2)));

    player.http().stop();  // an idle keep-alive connection would hold the shutdown up to its timeout
    process_->Signal(SIGTERM);
    // New connections are refused once it stops listening ...
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each probe opens a connection and closes it at once; the loop ends when a connect fails.
    while (RawSocket(port).connected()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the server still accepts connections";
        std::this_thread::yield();
    }
    // ... while the request in flight is still read and answered.
    ASSERT_TRUE(upload.Send(std::string_view(body).substr(body.size() / 2)));
    // The first closing brace is enough, as only the status line is checked.
    const std::string response = upload.ReceiveUntil("}");
    EXPECT_EQ(response.rfind("HTTP/1.1 201", 0), 0u) << response;
    // A normal exit with code 0, as opposed to being ended by the signal itself.
    const int status = process_->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The answer alone doesn't prove that the item was stored, so a new process on the same
    // database has to list it.
    Player again(Launch());
    again.SignIn();
    const protocol::ContentPage page = again.List("");
    ASSERT_EQ(page.results.size(), 1u);
    EXPECT_EQ(page.results[0].name, "Last words");
}

// Both tests run once per database backend.
INSTANTIATE_TEST_SUITE_P(Stores, ServerProcess, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
}  // namespace vantorra::server::testing
