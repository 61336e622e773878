/*
 * Gives the server tests what they run on: a database, a server on its own thread, a client and
 * ready-made request bodies. SetUp obtains the database URL first, Start builds a RunningServer
 * from a config holding it, and the port it returns is what a Player connects to. Once SignIn has
 * stored a token, the player's later requests carry it. The typed helpers pass answers through
 * BodyOf, which records a test failure instead of throwing, while RawRequest, MultipartBody and
 * Chunked build text for tests that write to a socket themselves. The PostgreSQL cluster is shared
 * by the whole process.
 */
#include "server_fixture.h"

#include <stdlib.h>

#include <cstdlib>

#include "levels/level_file.h"
#include "online/level_info.h"
#include "postgres_cluster.h"
#include "server/content_store.h"

namespace vantorra::server::testing {

// googletest appends this to the test's name, so the result has to be unique per backend and made
// of letters, digits and underscores.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

namespace {

// The cluster starts once per process; a failure is remembered so later tests fail fast.
PostgresCluster* Cluster(std::string& error) {
    // Declared before cluster because the lambda below writes to it while that variable is being
    // initialised. It stays empty when the cluster starts.
    static std::string failure;
    static PostgresCluster* cluster = [&]() -> PostgresCluster* {
        try {
            return &PostgresCluster::Shared();
        } catch (const std::exception& e) {
            // Catching here is what makes the failure stick: returning nullptr completes the
            // static's initialisation, whereas an exception leaving the lambda would make the next
            // call start over.
            failure = e.what();
            return nullptr;
        }
    }();
    error = failure;
    return cluster;
}

}  // namespace

std::optional<std::string> NewDatabase(Backend backend, const TempDir& dir, std::string& unavailable) {
    // The file name is fixed, so two calls with the same dir name the same database; a fresh one
    // needs a fresh dir. This path leaves unavailable untouched.
    if (backend == Backend::Sqlite) return "sqlite:" + (dir.path() / "content.db").string();
    PostgresCluster* cluster = Cluster(unavailable);
    if (cluster == nullptr) return std::nullopt;
    return cluster->NewSchemaUrl();
}

bool SkipPostgres() {
    const char* skip = std::getenv("VANTORRA_SKIP_POSTGRES");
    // Just the exact text "1" counts; unset, empty or "true" leaves the tests failing.
    return skip != nullptr && std::string(skip) == "1";
}

std::vector<std::filesystem::path> StorageFiles(Backend backend, const TempDir& dir) {
    std::filesystem::path root = dir.path();
    if (backend == Backend::Postgres) {
        std::string error;
        PostgresCluster* cluster = Cluster(error);
        // Comes before the walk because PostgreSQL can hold changed pages in memory until a
        // checkpoint writes them to the data files.
        cluster->Checkpoint();
        root = cluster->dataDirectory();
    }
    std::vector<std::filesystem::path> files;
    // For SQLite this takes in whatever lies beside content.db, such as a journal file; for
    // PostgreSQL it is the whole cluster's directory, not just one test's schema.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

ServerConfig TestConfig(const std::string& database) {
    ServerConfig config;
    config.listenHost = "127.0.0.1";
    // With port 0 the system picks a free one, so the real number is known after Bind() and has to
    // be read from RunningServer::port().
    config.listenPort = 0;
    config.database = database;
    config.accessLog =
        std::getenv("VANTORRA_TEST_ACCESS_LOG") ? std::getenv("VANTORRA_TEST_ACCESS_LOG") : "off";
    config.threads = 16;
    // Every test client connects from 127.0.0.1, many at once: the cap per address is for the
    // tests of that cap to set.
    config.connectionsPerAddress = 0;
    config.databaseConnections = 4;
    return config;
}

ServiceClocks SteppedClocks::clocks() const {
    ServiceClocks clocks;
    // The lambdas hold their own reference to the shared offset, so they see every later Advance
    // and stay usable even after this SteppedClocks is gone.
    const auto offset = offset_;
    clocks.steady = [offset] {
        return std::chrono::steady_clock::now() + std::chrono::nanoseconds(offset->load());
    };
    clocks.wall = [offset] {
        // The cast is needed because system_clock may tick more coarsely than a nanosecond, and a
        // finer time point does not convert back implicitly.
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(
                   std::chrono::nanoseconds(offset->load()));
    };
    return clocks;
}

void SteppedClocks::StartAnHour() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clocks().wall().time_since_epoch()).count();
    // At 1800 seconds into the hour this advances 1801, landing one second past the next hour;
    // exactly on the hour it advances 3601.
    Advance(std::chrono::seconds(3600 - seconds % 3600 + 1));
}

RunningServer::RunningServer(ServerConfig config, ServiceClocks clocks) {
    // Opened first because it reads config, which the next statement moves away. If opening
    // throws, no thread has been started yet.
    std::unique_ptr<ContentStore> store = OpenStore(config.database, config.databaseConnections,
                                                    std::chrono::milliseconds(config.databaseWaitMs));
    server_ = std::make_unique<ContentServer>(std::move(config), std::move(store), std::move(clocks));
    // Binding happens on the constructing thread, before Run starts, so port() is already valid
    // when the constructor returns.
    port_ = server_->Bind();
    thread_ = std::thread([this] { server_->Run(); });
}

RunningServer::~RunningServer() {
    // Stop has to precede join, which waits for Run to return; destroying a thread that is still
    // joinable would end the process.
    server_->Stop();
    thread_.join();
}

Player::Player(int port) : http_("127.0.0.1", port) {
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
    http_.set_read_timeout(30);
    http_.set_write_timeout(30);
}

void Player::SignIn() {
    httplib::Result result = http_.Post(std::string(protocol::kSignInPath), "{}", "application/json");
    // ASSERT leaves just this method, so after a failure the caller carries on with id_ and token_
    // as they were.
    ASSERT_TRUE(result) << "no answer to the sign-in";
    ASSERT_EQ(result->status, 200) << result->body;
    const protocol::SignInResult signIn = protocol::ReadSignIn(result->body);
    id_ = signIn.playerId;
    token_ = signIn.token;
}

httplib::Headers Player::Auth() const {
    // A player who has not signed in sends no authorization header at all, rather than one with an
    // empty token.
    if (token_.empty()) return {};
    return {{std::string(protocol::kAuthorizationHeader), std::string(protocol::kBearerPrefix) + token_}};
}

httplib::Result Player::Get(const std::string& path) { return http_.Get(path.c_str(), Auth()); }
httplib::Result Player::Delete(const std::string& path) { return http_.Delete(path.c_str(), Auth()); }
httplib::Result Player::Put(const std::string& path) {
    return http_.Put(path.c_str(), Auth(), "", "text/plain");
}

httplib::Result Player::Post(const std::string& path, const std::string& body,
                             const std::string& contentType) {
    return http_.Post(path.c_str(), Auth(), body, contentType.c_str());
}

httplib::Result Player::Send(const Upload& upload) {
    // Empty fields are sent as empty parts, not left out. The data part alone has a file name,
    // which marks it as a file.
    httplib::MultipartFormDataItems parts = {
        {std::string(protocol::upload::kName), upload.name, "", ""},
        {std::string(protocol::upload::kDescription), upload.description, "", ""},
        {std::string(protocol::upload::kCustomId), upload.customId, "", ""},
        {std::string(protocol::upload::kIsPublic), upload.isPublic, "", ""},
        {std::string(protocol::upload::kTagIds), protocol::JoinTagIds(upload.tagIds), "", ""},
        {std::string(protocol::upload::kData), upload.data, "data.json", "application/octet-stream"},
    };
    return http_.Post(std::string(protocol::kContentPath).c_str(), Auth(), parts);
}

namespace {

// The body of an answer with `status`; nothing (and a failure of the test) for no answer or another
// status.
std::optional<std::string> BodyOf(const httplib::Result& result, int status, const std::string& request) {
    if (!result) {
        ADD_FAILURE() << "no answer to " << request;
        return std::nullopt;
    }
    EXPECT_EQ(result->status, status) << request << ": " << result->body;
    // EXPECT does not stop the function, so the status is tested again to keep an unexpected body
    // away from the callers' parsers.
    if (result->status != status) return std::nullopt;
    return result->body;
}

}  // namespace

protocol::ContentItem Player::Create(const Upload& upload) {
    const std::optional<std::string> body = BodyOf(Send(upload), 201, "the upload");
    // After a failure the test continues with a default item, so its later checks may fail too;
    // the first message is the one to read.
    return body ? protocol::ReadItem(*body) : protocol::ContentItem{};
}

protocol::ContentPage Player::List(const std::string& query) {
    const std::optional<std::string> body =
        BodyOf(Get(std::string(protocol::kContentPath) + "?" + query), 200, "the listing");
    return body ? protocol::ReadPage(*body) : protocol::ContentPage{};
}

protocol::ContentItem Player::Item(const std::string& id, bool statistics) {
    const std::optional<std::string> body = BodyOf(Get(std::string(protocol::kContentPath) + "/" + id +
                                                       "?statistics=" + (statistics ? "true" : "false")),
                                                   200, "the item " + id);
    return body ? protocol::ReadItem(*body) : protocol::ContentItem{};
}

std::string RawRequest(const std::string& requestLine, const std::vector<std::string>& headers,
                       const std::string& body) {
    // No Content-Length or Transfer-Encoding is added: a request with a body needs one among
    // headers, each given without its line end.
    std::string request = requestLine + "\r\nHost: 127.0.0.1\r\n";
    for (const std::string& header : headers) request += header + "\r\n";
    return request + "\r\n" + body;
}

std::string MultipartBody(const Upload& upload) {
    std::string body;
    const auto part = [&](std::string_view name, const std::string& value, bool file) {
        // Every part opens with the boundary line, and the closing one adds two more dashes. The
        // request's Content-Type header has to name XyZ, and no value may contain that delimiter.
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + std::string(name) + "\"" +
                (file ? "; filename=\"data.json\"\r\nContent-Type: application/octet-stream" : "") +
                "\r\n\r\n" + value + "\r\n";
    };
    part(protocol::upload::kName, upload.name, false);
    part(protocol::upload::kDescription, upload.description, false);
    part(protocol::upload::kCustomId, upload.customId, false);
    part(protocol::upload::kIsPublic, upload.isPublic, false);
    part(protocol::upload::kTagIds, protocol::JoinTagIds(upload.tagIds), false);
    part(protocol::upload::kData, upload.data, true);
    return body + "--XyZ--\r\n";
}

std::string Chunked(const std::string& body, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string chunked;
    // size is also the loop's step, so it must be above zero. A 26-byte body in chunks of 16 gives
    // lengths "10" and "a", and then the zero chunk that ends the body.
    for (std::size_t at = 0; at < body.size(); at += size) {
        const std::string_view chunk = std::string_view(body).substr(at, size);
        std::string length;
        // Takes hex digits from the lowest up, inserting each in front: 16 yields 0, then 1,
        // giving "10".
        for (std::size_t n = chunk.size(); n > 0; n /= 16) length.insert(length.begin(), kDigits[n % 16]);
        chunked += length + "\r\n" + std::string(chunk) + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

std::string LevelFileText(const std::string& name, const std::string& comment) {
    LevelData level;
    level.name = name;
    level.userName = "Tester";
    level.comment = comment;
    level.Difficulty = 3;
    level.music = "Pulse";
    level.endPos = 42.0f;
    // The five platform lists run in parallel with two entries each, so adding a tile means
    // extending them all.
    level.platformsTiles = {"Block", "Block"};
    level.platformsPoses_x = {0, 1};
    level.platformsPoses_y = {0, 0};
    level.platformsColor = {{1, 1, 1, 1}, {1, 0, 0, 1}};
    level.platformsTransform = {engine::Matrix4x4::identity(), engine::Matrix4x4::identity()};
    return WriteLevelJson(level);
}

std::string LevelInfoText(const std::string& name, const std::string& levelContentId) {
    LevelInfo info;
    info.name = name;
    info.username = "Tester";
    info.comment = "info of " + name;
    info.Difficulty = 3;
    info.music = "Pulse";
    info.endPos = 42.0f;
    info.levelContentID = levelContentId;
    return WriteLevelInfoJson(info);
}

void ServerTest::SetUp() {
    std::string unavailable;
    database_ = NewDatabase(GetParam(), dir_, unavailable);
    // Both macros return from SetUp, and googletest then leaves out the test body, so a body that
    // runs can rely on database_ having a value.
    if (!database_) {
        if (SkipPostgres()) GTEST_SKIP() << unavailable;
        FAIL() << unavailable;
    }
}

int ServerTest::Start(ServerConfig config, ServiceClocks clocks) {
    // Stops the old server before the new one is built; assignment alone would construct the new
    // one while the old was still running on its database.
    server_.reset();
    server_ = std::make_unique<RunningServer>(std::move(config), std::move(clocks));
    return server_->port();
}

std::string ErrorCode(const httplib::Result& result) {
    if (!result) return {};
    // No answer and a body that is not an error both give "", so comparing with an expected code
    // fails in either case.
    try {
        return protocol::ReadError(result->body).code;
    } catch (const protocol::ProtocolError&) {
        return {};
    }
}

}  // namespace vantorra::server::testing
