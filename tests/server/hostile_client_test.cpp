// Clients that mean harm, beyond bodies: query strings read as the URL standard says,
// identifiers that name no item, level names that would name paths, and slow clients that try
// to hold every worker.

#include <memory>
#include <thread>

#include "raw_socket.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

const std::string kLevelTag(protocol::kDefaultLevelTagId);
const std::string kInfoTag(protocol::kDefaultLevelInfoTagId);

class HostileClient : public ServerTest {};

int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

TEST_P(HostileClient, QueryValuesKeepEverySign) {
    Player player(Start());
    player.SignIn();
    const std::string both = player.Create(Upload().Name("Lava Tower")).id;
    player.Create(Upload().Name("Tower"));
    // A raw '=' belongs to the value: "lava=tower" holds both words, so only one item matches.
    const struct {
        std::string query;
        std::int64_t total;
    } searches[] = {
        {"search=lava=tower", 1}, {"search=lava+tower", 1}, {"search=lava%3Dtower", 1},
        {"search=tower", 2},      {"search==tower", 2},
    };
    for (const auto& s : searches) EXPECT_EQ(player.List(s.query).total, s.total) << s.query;
    EXPECT_EQ(player.List("search=lava=tower").results.at(0).id, both);
    // A number with '=' in it is no number.
    for (const std::string query : {"offset=1=0", "limit=5=1", "limit=1&limit=500"}) {
        httplib::Result result = player.Get("/v1/content?" + query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, query == "limit=1&limit=500" ? 200 : 400) << query;
    }
}

// Anything that is not an identifier as the service makes them names no item, on every endpoint
// that takes one and with either database: the same 404, never a 500 and never another item.
TEST_P(HostileClient, MalformedIdentifiersNameNoItem) {
    Player player(Start());
    player.SignIn();
    const std::string id = player.Create(Upload().Name("Real").Tags({})).id;
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::string> malformed = {
        id + "%00",
        id + "%00x",
        "%FF%FE",
        "%C0%AF",
        id.substr(0, 35) + "%FF",
        upper,
        id + "x",
        id.substr(1),
        std::string(300, 'a'),
        "%27%20OR%20%271%27%3D%271",
        id.substr(0, 8) + "%2F" + id.substr(9),
    };
    for (const std::string& bad : malformed) {
        const std::string path = "/v1/content/" + bad;
        for (const auto& [method, target] :
             std::vector<std::pair<std::string, std::string>>{{"GET", path},
                                                              {"GET", path + "/data"},
                                                              {"DELETE", path},
                                                              {"PUT", path + "/subscription"},
                                                              {"DELETE", path + "/subscription"}}) {
            httplib::Result result = method == "GET"      ? player.Get(target)
                                     : method == "DELETE" ? player.Delete(target)
                                                          : player.Put(target);
            ASSERT_TRUE(result) << method << " " << target;
            EXPECT_EQ(result->status, 404) << method << " " << target << ": " << result->body;
            EXPECT_EQ(ErrorCode(result), "not_found") << method << " " << target;
        }
    }
    EXPECT_EQ(player.Item(id, false).name, "Real");
}

TEST_P(HostileClient, LevelItemNamesArePlainFileNames) {
    Player player(Start());
    player.SignIn();
    for (const std::string name : {"../../etc/passwd", "a/b", "a\\b", ".", "..", "/"}) {
        httplib::Result result = player.Send(Upload().Name(name).Tags({kLevelTag}).Data(LevelFileText(name)));
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->status, 422) << name << ": " << result->body;
        EXPECT_EQ(ErrorCode(result), "invalid_content") << name;
    }
    EXPECT_EQ(player.List("").total, 0);
    // A plain name with dots and spaces is a level's name; other items keep any name.
    player.Create(Upload().Name("..Lava Tower.").Tags({kLevelTag}).Data(LevelFileText("..Lava Tower.")));
    player.Create(Upload().Name("a/b").Data("not a level"));
    EXPECT_EQ(player.List("").total, 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileClient, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

// Slow clients do not need a second database: the connections are the same for both.
class SlowClients : public ::testing::Test {
   protected:
    void SetUp() override {
        config_ = TestConfig("sqlite:" + (dir_.path() / "content.db").string());
        config_.threads = 16;
        config_.connectionsPerAddress = 4;
        config_.headerTimeoutSeconds = 1;
        config_.bodyTimeoutSeconds = 2;
    }
    TempDir dir_;
    ServerConfig config_;
};

// Clients from one address (127.0.0.2) that trickle their headers a byte at a time: they get a
// few connections at most, lose those when the header time runs out, and every other client
// (127.0.0.1) is served all along.
TEST_F(SlowClients, TricklingHeadersCannotHoldTheWorkers) {
    RunningServer server(config_);
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawSocket>(server.port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->Send("GET /healthz HTTP/1.1\r\nHo"));
    }
    // A byte on every connection every 100 ms, until the end of this scope at the latest.
    struct Trickle {
        std::atomic<bool> going{true};
        std::thread thread;
        void Stop() {
            going = false;
            if (thread.joinable()) thread.join();
        }
        ~Trickle() { Stop(); }
    } trickle;
    trickle.thread = std::thread([&] {
        while (trickle.going) {
            for (auto& socket : slow) socket->Send("s");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    Player player(server.port());
    player.http().set_read_timeout(3);
    player.SignIn();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        httplib::Result listed = player.Get("/v1/content");
        ASSERT_TRUE(listed) << "the service stopped answering";
        EXPECT_EQ(listed->status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    trickle.Stop();

    // Those over the address's cap were refused at once; the others were closed once their
    // header time ran out. None was served.
    int refused = 0;
    int timedOut = 0;
    for (auto& socket : slow) {
        const std::string answer = socket->ReceiveAll(3);
        EXPECT_TRUE(socket->closed()) << "a trickling connection is still open";
        refused += StatusOf(answer) == 429;
        timedOut += StatusOf(answer) == 408 || answer.empty();
    }
    EXPECT_EQ(refused, 36);
    EXPECT_EQ(timedOut, 4);
}

TEST_F(SlowClients, ATricklingBodyIsCutOffWhenItsTimeRunsOut) {
    RunningServer server(config_);
    Player player(server.port());
    player.SignIn();
    RawSocket upload(server.port());
    ASSERT_TRUE(
        upload.Send(RawRequest("POST /v1/content HTTP/1.1",
                               {"Authorization: Bearer " + player.token(),
                                "Content-Type: multipart/form-data; boundary=XyZ", "Content-Length: 100000"},
                               "--XyZ\r\n")));
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    while (!upload.Readable(0) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        upload.Send("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    answer = upload.ReceiveAll(3);
    EXPECT_EQ(StatusOf(answer), 408) << answer;
    EXPECT_TRUE(upload.closed());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(player.List("").total, 0);
}

// Behind a trusted proxy the proxy's X-Real-IP names the client, for the limits and the log;
// from anyone else the header means nothing.
TEST_F(SlowClients, OnlyATrustedProxyNamesTheClient) {
    config_.signInsPerAddressPerHour = 1;
    config_.trustedProxies = {"127.0.0.3"};
    SteppedClocks time;
    time.StartAnHour();
    RunningServer server(config_, time.clocks());
    const auto signIn = [&](const char* from, const std::string& realIp) {
        RawSocket connection(server.port(), from);
        std::vector<std::string> headers = {"Content-Length: 2"};
        if (!realIp.empty()) headers.push_back("X-Real-IP: " + realIp);
        connection.Send(RawRequest("POST /v1/auth/anonymous HTTP/1.1", headers, "{}"));
        return StatusOf(connection.ReceiveUntil("}"));
    };
    EXPECT_EQ(signIn("127.0.0.1", "198.51.100.7"), 200);
    EXPECT_EQ(signIn("127.0.0.1", "198.51.100.8"), 429);  // not trusted: still 127.0.0.1
    EXPECT_EQ(signIn("127.0.0.3", "198.51.100.7"), 200);
    EXPECT_EQ(signIn("127.0.0.3", "198.51.100.7"), 429);
    EXPECT_EQ(signIn("127.0.0.3", "198.51.100.8"), 200);
    EXPECT_EQ(signIn("127.0.0.3", "2001:db8::1"), 200);
    EXPECT_EQ(signIn("127.0.0.3", "2001:db8::2"), 429);     // the same /64 network
    EXPECT_EQ(signIn("127.0.0.3", "not an address"), 200);  // the proxy's own address then
    EXPECT_EQ(signIn("127.0.0.3", ""), 429);
}

}  // namespace
}  // namespace vantorra::server::testing
