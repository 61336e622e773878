// The HTTP client's own duties: the kept session across restarts of the game, a dead or silent
// service that never holds up a frame, and addresses it refuses to use.

#include "online/http_content_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/log.h"
#include "engine/paths.h"
#include "online/content_service_system.h"
#include "online/http_client.h"
#include "online/session_store.h"
#include "online_test_support.h"
#include "test_support/loopback.h"

namespace vantorra::online::testing {
namespace {

// Steps the world until the call has ended, then returns its error. EXPECT is used because an
// ASSERT cannot return from a function with a result; after a time-out the helper therefore still
// goes on to RefusalOf.
template <class T>
ServiceError FailureOf(engine::World& world, const engine::Async<T>& async) {
    EXPECT_TRUE(StepUntil(world, [&] { return async.done(); })) << "no result in time";
    return RefusalOf(async);
}

// Reads the JSON directly instead of through SessionStore, so the tests see what is really on
// disk. A missing entry makes at() throw, which fails the test.
std::string KeptToken(const std::string& url) {
    const nlohmann::json file = nlohmann::json::parse(ReadFile(SessionStore::DefaultPath()));
    return file.at("sessions").at(url).get<std::string>();
}

// The client's data and the server's database lie in separate folders, so either side can be
// restarted or replaced without touching the other's state.
class HttpClientTest : public ::testing::Test {
   protected:
    void SetUp() override { engine::Log::ClearEntries(); }
    TestDataFolder data_;
    TempDir serverFolder_;
};

TEST_F(HttpClientTest, ARestartOfTheGameKeepsThePlayerAndItsUploads) {
    ServerProcess server(serverFolder_.path());
    // The server's port is known only once it runs. The environment is how it reaches a service
    // that is built from the configuration rather than installed by the test.
    setenv(std::string(kContentUrlVariable).c_str(), server.url().c_str(), 1);
    std::string firstPlayer;
    std::string uploadId;
    {
        engine::World game;
        ContentService& service = ContentServiceSystem::Get();  // built from the configuration
        firstPlayer = Await(game, service.SignInAnonymously());
        NewContentItem item;
        item.name = "Mine";
        item.isPublic = true;
        // The stream must outlive the upload; Await returns only when the call has ended, so a
        // local is enough.
        std::istringstream data("bytes");
        uploadId = Await(game, service.CreateContentItem(item, data)).id;
    }

    struct stat status {};
    ASSERT_EQ(stat(SessionStore::DefaultPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string token = KeptToken(server.url());
    EXPECT_EQ(token.size(), 64u);

    // A second world stands for the next start of the game. The player can be recognised only by
    // the token kept in the session file.
    engine::World restarted;
    ContentService& service = ContentServiceSystem::Get();
    EXPECT_EQ(Await(restarted, service.SignInAnonymously()), firstPlayer);
    EXPECT_EQ(Await(restarted, service.GetContentItem(uploadId, false)).creatorAccountId, firstPlayer);
    Await(restarted, service.DeleteContentItem(uploadId));  // still its creator
    // The same token shows that the kept session was used again, not replaced by a new sign-in.
    EXPECT_EQ(KeptToken(server.url()), token);

    // Covers what was logged since SetUp, in both worlds.
    for (const engine::LogEntry& entry : engine::Log::Entries())
        EXPECT_EQ(entry.message.find(token), std::string::npos) << "the token was logged";
    unsetenv(std::string(kContentUrlVariable).c_str());
}

TEST_F(HttpClientTest, AKeptSessionTheServiceForgotStartsANewPlayer) {
    ServerProcess server(serverFolder_.path());
    // As long as a real token, but never issued by this server, so it is the service that has to
    // turn it down.
    const std::string forgotten(64, 'a');
    SessionStore().Save(server.url(), forgotten);
    SessionStore().Save("http://10.1.2.3:8080", "other-service-token");

    engine::World game;
    ContentServiceConfig config = server.Config(data_.path());
    config.sessionFile = "";  // the default file in the data folder
    ContentService& service = ContentServiceSystem::Install(std::make_unique<HttpContentService>(config));
    const std::string player = Await(game, service.SignInAnonymously());

    // The length of a GUID text: 32 digits and 4 hyphens.
    EXPECT_EQ(player.size(), 36u);
    EXPECT_NE(KeptToken(server.url()), forgotten);
    EXPECT_EQ(SessionStore().Load("http://10.1.2.3:8080"),
              "other-service-token");  // other services' sessions stay
}

TEST_F(HttpClientTest, AnEndedSessionSignsInAgainAtTheNextCall) {
    ServerProcess server(serverFolder_.path());
    engine::World game;
    ContentServiceConfig config = server.Config(data_.path());
    config.sessionFile = "";
    ContentService& service = ContentServiceSystem::Install(std::make_unique<HttpContentService>(config));
    const std::string player = Await(game, service.SignInAnonymously());
    const std::string token = KeptToken(server.url());

    // The session ends while the game runs (here the device's token is revoked).
    HttpClient http;
    HttpRequest revoke;
    revoke.method = "DELETE";
    revoke.url = server.url() + std::string(protocol::kSessionPath);
    revoke.headers = {"Authorization: Bearer " + token};
    long status = 0;
    // The callback runs from Poll, which is why the loop below polls as well as stepping the
    // world. A status of 0 serves as the sign that no answer has come yet.
    http.Send(revoke, [&](HttpResult result) { status = result.status; });
    ASSERT_TRUE(StepUntil(game, [&] {
        http.Poll();
        return status != 0;
    }));
    ASSERT_EQ(status, 204);

    // The first call after the end still carries the old token and fails with 401; it is not
    // repeated by itself. Its failure is what makes the next call sign in.
    const engine::Async<protocol::ContentPage> refused = service.ListContentItems();
    ASSERT_TRUE(StepUntil(game, [&] { return refused.done(); }));
    EXPECT_EQ(RefusalOf(refused).httpStatus(), 401);
    // The next call signs in first: a new player, whose token the device keeps from now on.
    Await(game, service.ListContentItems());
    const std::string again = Await(game, service.SignInAnonymously());
    EXPECT_NE(again, player);
    EXPECT_NE(KeptToken(server.url()), token);
}

TEST_F(HttpClientTest, AStoppedServiceFailsEveryCallWithAServiceError) {
    engine::World game;
    ContentServiceConfig config;
    // A port nobody listens on: the connection is refused at once, so the code is "network" and
    // not "timeout". With no HTTP answer there is no status, hence 0.
    config.serviceUrl = "http://127.0.0.1:" + std::to_string(test_support::FreeLoopbackPort());
    ContentServiceSystem::Install(std::make_unique<HttpContentService>(config));
    const ServiceError signIn = FailureOf(game, ContentServiceSystem::Get().SignInAnonymously());
    EXPECT_EQ(signIn.code(), "network") << signIn.what();
    EXPECT_EQ(signIn.httpStatus(), 0);

    // Stopped while signed in.
    ServerProcess server(serverFolder_.path());
    ContentService& service =
        ContentServiceSystem::Install(std::make_unique<HttpContentService>(server.Config(data_.path())));
    Await(game, service.SignInAnonymously());
    // Kill waits for the process to be gone, so its port is closed before the next call starts.
    server.Kill();
    const engine::Async<protocol::ContentPage> listing = service.ListContentItems();
    ASSERT_TRUE(StepUntil(game, [&] { return listing.done(); }));
    EXPECT_TRUE(listing.failed());
    EXPECT_THROW(listing.Get(), ServiceError);
}

TEST_F(HttpClientTest, FramesKeepRunningWhileTheServiceDoesNotAnswerUntilTheTimeout) {
    // The system completes connections to a listening socket even though nobody accepts them. The
    // client therefore connects and then waits for an answer that never comes.
    SilentListener silent;
    engine::World game;
    ContentServiceConfig config;
    config.serviceUrl = silent.url();
    config.requestTimeoutMs = 800;
    config.connectTimeoutMs = 800;
    ContentService& service = ContentServiceSystem::Install(std::make_unique<HttpContentService>(config));
    // Counted after the service is installed, so the comparison concerns the call alone.
    const int threadsBefore = ThreadCount();

    const engine::Async<std::string> signIn = service.SignInAnonymously();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int frames = 0;
    Clock::duration longestFrame{};
    int threadsWhilePending = 0;
    // The limit of ten seconds keeps a call that never ends from hanging the test run.
    while (!signIn.done() && Clock::now() - start < std::chrono::seconds(10)) {
        const Clock::time_point frameStart = Clock::now();
        game.Step(1.0 / 60.0);
        // Just the step is timed; the sleep below is not part of the frame.
        longestFrame = std::max(longestFrame, Clock::now() - frameStart);
        ++frames;
        // The fifth frame comes a few milliseconds after the start, long before the 800 ms are
        // over, so the request is still pending.
        if (frames == 5) threadsWhilePending = ThreadCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ASSERT_TRUE(signIn.failed());
    try {
        signIn.Get();
    } catch (const ServiceError& error) {
        EXPECT_EQ(error.code(), "timeout") << error.what();
    }
    // A little under 800 because the clock was started after the call, which had already begun its
    // own countdown.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(750));  // it waited for the timeout
    // Frames ran all along: none of them waited for the network (a generous bound, far below the
    // timeout, so that a busy machine does not fail it).
    EXPECT_GT(frames, 20);
    EXPECT_LT(longestFrame, std::chrono::milliseconds(400));
    EXPECT_EQ(threadsWhilePending, threadsBefore) << "the client started a thread";
}

TEST_F(HttpClientTest, AnAddressThatIsNoIpLiteralIsRefused) {
    engine::World game;
    ContentServiceConfig config;
    config.serviceUrl = "http://localhost:8080";
    ContentService& service = ContentServiceSystem::Install(std::make_unique<HttpContentService>(config));
    const engine::Async<void> init = service.InitializeServices();
    // The refusal is there before the world has been stepped, so no request was needed to find it.
    ASSERT_TRUE(init.failed());
    EXPECT_THROW(init.Get(), ServiceError);
    EXPECT_EQ(FailureOf(game, service.SignInAnonymously()).code(), "bad_configuration");
}

// A plain http:// address that is not this machine would carry the session token unencrypted:
// nothing is sent, and the failure names the setting.
TEST_F(HttpClientTest, PlainHttpToAnotherMachineSendsNothing) {
    engine::World game;
    ContentServiceConfig config;
    config.serviceUrl = "http://10.1.2.3:8080";
    // With a kept token there would be something to send, which makes the empty request queue
    // below meaningful.
    SessionStore().Save(config.serviceUrl, "kept-token");
    auto* service = static_cast<HttpContentService*>(
        &ContentServiceSystem::Install(std::make_unique<HttpContentService>(config)));
    const engine::Async<std::string> signIn = service->SignInAnonymously();
    const engine::Async<protocol::ContentPage> listing = service->ListContentItems();
    // Checked before the first step: the calls must be refused when made, not queued and cancelled
    // later.
    EXPECT_EQ(service->pendingRequests(), 0u);
    for (const ServiceError& error : {FailureOf(game, signIn), FailureOf(game, listing)}) {
        EXPECT_EQ(error.code(), "bad_configuration");
        EXPECT_NE(error.message().find("serviceUrl in content_service.json, or $VANTORRA_CONTENT_URL"),
                  std::string::npos)
            << error.message();
        EXPECT_NE(error.message().find("uses http:// to 10.1.2.3"), std::string::npos) << error.message();
    }
}

TEST_F(HttpClientTest, TransfersEndWithAnAnswerOrAFailureOfTheirKind) {
    ServerProcess server(serverFolder_.path());
    HttpClient client;
    // One slot per request, because transfers may end in another order than they were sent. The
    // vector has its full size from the start.
    std::vector<HttpResult> results(3);
    int ended = 0;
    const auto send = [&](std::string url, std::size_t maxResponseBytes, std::size_t slot) {
        HttpRequest request;
        request.url = std::move(url);
        request.maxResponseBytes = maxResponseBytes;
        // The slot is copied, as the parameter is gone when the callback runs; the results and the
        // counter are shared by reference.
        client.Send(std::move(request), [&, slot](HttpResult result) {
            results[slot] = std::move(result);
            ++ended;
        });
    };
    send(server.url() + "/healthz", 1024, 0);
    // The answer {"status":"ok"} has 15 bytes, so a limit of 5 is exceeded.
    send(server.url() + "/healthz", 5, 1);   // the answer is larger than this
    send("gopher://127.0.0.1:1/", 1024, 2);  // never attempted
    // The unusable scheme counts as pending too: failures also arrive through Poll, never from
    // within Send, so callers have one path to handle.
    EXPECT_EQ(client.pendingCount(), 3u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ended < 3 && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ended, 3);
    EXPECT_EQ(results[0].failure, HttpResult::Failure::None);
    EXPECT_EQ(results[0].status, 200);
    EXPECT_EQ(results[0].body, R"({"status":"ok"})");
    EXPECT_EQ(results[1].failure, HttpResult::Failure::TooLarge);
    EXPECT_EQ(results[2].failure, HttpResult::Failure::Network);
    EXPECT_FALSE(results[2].failureMessage.empty());
    EXPECT_EQ(client.pendingCount(), 0u);
}

}  // namespace
}  // namespace vantorra::online::testing
