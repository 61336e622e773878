// What one client may take of the service: new players per address, items and bytes per player,
// bytes of the whole service; how long a session lasts; how long a request waits for the
// database.

#include <sqlite3.h>

#include <thread>

#include "raw_socket.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

class Quotas : public ServerTest {};

httplib::Result SignInAgain(int port, const std::string& token) {
    httplib::Client http("127.0.0.1", port);
    return http.Post("/v1/auth/anonymous", protocol::WriteSignInRequest(token), "application/json");
}

TEST_P(Quotas, NewPlayersPerAddressAreLimited) {
    SteppedClocks time;
    time.StartAnHour();
    ServerConfig config = TestConfig(*database_);
    config.signInsPerAddressPerHour = 3;
    const int port = Start(config, time.clocks());
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 3; ++i) {
        players.push_back(std::make_unique<Player>(port));
        players.back()->SignIn();
    }
    httplib::Client http("127.0.0.1", port);
    httplib::Result refused = http.Post("/v1/auth/anonymous", "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(ErrorCode(refused), "rate_limited");
    const int wait = std::stoi(refused->get_header_value("Retry-After"));
    EXPECT_GT(wait, 3000);
    EXPECT_LE(wait, 3600);

    // Players signed in already go on, and sign in again with their kept tokens.
    EXPECT_EQ(players[0]->Get("/v1/tags")->status, 200);
    EXPECT_EQ(SignInAgain(port, players[1]->token())->status, 200);
    // Another address has its own count.
    RawSocket other(port, "127.0.0.2");
    ASSERT_TRUE(other.Send(RawRequest("POST /v1/auth/anonymous HTTP/1.1", {"Content-Length: 2"}, "{}")));
    EXPECT_EQ(other.ReceiveUntil("}").rfind("HTTP/1.1 200", 0), 0u);
    // The next hour counts anew.
    time.Advance(std::chrono::seconds(wait));
    EXPECT_EQ(http.Post("/v1/auth/anonymous", "{}", "application/json")->status, 200);
}

TEST_P(Quotas, StorageQuotasRefuseWith507AndStoreNothing) {
    ServerConfig config = TestConfig(*database_);
    config.maxItemsPerPlayer = 2;
    config.maxBytesPerPlayer = 100;
    config.maxStoredBytes = 150;
    const int port = Start(config);
    Player a(port);
    a.SignIn();
    Player b(port);
    b.SignIn();
    const auto upload = [](Player& player, std::size_t bytes) {
        return player.Send(Upload().Name("Item").Data(std::string(bytes, 'q')));
    };
    const auto expectFull = [](const httplib::Result& result, const std::string& what) {
        ASSERT_TRUE(result) << what;
        EXPECT_EQ(result->status, 507) << what << ": " << result->body;
        EXPECT_EQ(ErrorCode(result), "insufficient_storage") << what;
    };
    const std::string first = a.Create(Upload().Name("First").Data(std::string(40, 'q'))).id;
    a.Create(Upload().Name("Second").Data(std::string(40, 'q')));
    expectFull(upload(a, 1), "a third item");
    ASSERT_EQ(a.Delete("/v1/content/" + first)->status, 204);
    expectFull(upload(a, 61), "past the player's bytes");
    a.Create(Upload().Name("Fits").Data(std::string(60, 'q')));  // 40 + 60 = 100
    b.Create(Upload().Name("B").Data(std::string(40, 'q')));     // 140 of 150
    expectFull(upload(b, 11), "past the service's bytes");
    b.Create(Upload().Name("Last").Data(std::string(10, 'q')));
    EXPECT_EQ(a.List("").total, 4);
}

TEST_P(Quotas, SessionsEndAfterDisuseOrWhenRevoked) {
    SteppedClocks time;
    ServerConfig config = TestConfig(*database_);
    config.sessionIdleDays = 90;
    const int port = Start(config, time.clocks());
    Player player(port);
    player.SignIn();
    const std::string kept = player.Create(Upload().Name("Kept")).id;
    // Used every 89 days, a session lasts.
    for (int i = 0; i < 3; ++i) {
        time.Advance(std::chrono::hours(24 * 89));
        EXPECT_EQ(player.Get("/v1/tags")->status, 200) << i;
    }
    time.Advance(std::chrono::hours(24 * 91));
    EXPECT_EQ(player.Get("/v1/tags")->status, 401);
    EXPECT_EQ(SignInAgain(port, player.token())->status, 401);

    // The device starts over as a new player, and ends that session itself.
    player.SignIn();
    EXPECT_EQ(player.Item(kept, false).name, "Kept");  // the items stay
    EXPECT_EQ(player.Delete("/v1/auth/session")->status, 204);
    EXPECT_EQ(player.Get("/v1/tags")->status, 401);
    EXPECT_EQ(SignInAgain(port, player.token())->status, 401);
    EXPECT_EQ(player.Delete("/v1/auth/session")->status, 401);
    player.SignIn();
    EXPECT_EQ(player.Get("/v1/tags")->status, 200);

    player.http().stop();
    server_.reset();

    // A server process on the same database stops taking a session revoked through another
    // within moments (its cache of sessions is that short).
    RunningServer one(TestConfig(*database_));
    RunningServer two(TestConfig(*database_));
    Player elsewhere(two.port());
    elsewhere.SignIn();
    EXPECT_EQ(elsewhere.Get("/v1/tags")->status, 200);
    httplib::Client through("127.0.0.1", one.port());
    httplib::Result revoked =
        through.Delete("/v1/auth/session", {{"Authorization", "Bearer " + elsewhere.token()}});
    ASSERT_TRUE(revoked);
    EXPECT_EQ(revoked->status, 204);
    const auto start = std::chrono::steady_clock::now();
    while (elsewhere.Get("/v1/tags")->status == 200) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(elsewhere.Get("/v1/tags")->status, 401);
    elsewhere.http().stop();
}

INSTANTIATE_TEST_SUITE_P(Stores, Quotas, ::testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// A writer that waits for SQLite's write lock gives up after the database wait, answering 503
// with Retry-After, however many wait together; each waits once, not once per writer before it.
TEST(DatabaseWait, SqliteWritersWaitABoundedTime) {
    TempDir dir;
    const std::string path = (dir.path() / "content.db").string();
    ServerConfig config = TestConfig("sqlite:" + path);
    config.databaseWaitMs = 300;
    RunningServer server(config);

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> signIns;
    std::atomic<int> unavailable{0};
    for (int i = 0; i < 3; ++i) {
        signIns.emplace_back([&] {
            httplib::Client http("127.0.0.1", server.port());
            http.set_read_timeout(20);
            httplib::Result result = http.Post("/v1/auth/anonymous", "{}", "application/json");
            if (result && result->status == 503 && result->get_header_value("Retry-After") == "1")
                ++unavailable;
        });
    }
    for (std::thread& thread : signIns) thread.join();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(unavailable.load(), 3);
    EXPECT_LT(waited, std::chrono::seconds(3));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    Player player(server.port());
    player.SignIn();
}

}  // namespace
}  // namespace vantorra::server::testing
