// Hostile and broken requests are refused with the fitting status and change nothing.

#include <atomic>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "raw_socket.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

// Data under these two tags is checked as JSON, so the cases below use them to reach the content
// checks.
const std::string kLevelTag(protocol::kDefaultLevelTagId);
const std::string kInfoTag(protocol::kDefaultLevelInfoTagId);
// 16 MiB, or 16777216 bytes, is the largest data part accepted: one byte more gets 413, and
// exactly this size is stored.
constexpr std::size_t kMaxData = 16u * 1024u * 1024u;

class BadInput : public ServerTest {};

// A multipart body written by hand, for framings no well-behaved client produces.
std::string Multipart(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string body;
    for (const auto& [name, value] : parts) {
        // The boundary is fixed, so the request's content type must say boundary=XyZ. Names and
        // values go in unescaped, and the delimiter with two trailing dashes ends the body.
        body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    return body + "--XyZ--\r\n";
}

std::string Repeat(std::string_view text, std::size_t times) {
    std::string repeated;
    // The count is in copies of the text, not bytes: "é" repeated 129 times is 129 characters but
    // 258 bytes of UTF-8, which tells a limit on characters from one on bytes.
    for (std::size_t i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// One refused request: how to send it, the status and error code it must get, and a label for the
// failure message.
struct Refused {
    std::string what;
    std::function<httplib::Result(Player&)> send;
    int status;
    std::string code;
};

TEST_P(BadInput, RefusedUploadsStoreNothing) {
    const int port = Start();
    Player player(port);
    player.SignIn();
    // The parts are captured by value because the request is sent later, in the loop, when the
    // temporary Upload of the table row no longer exists.
    const auto upload = [](Upload parts) { return [parts](Player& p) { return p.Send(parts); }; };
    const auto raw = [](std::string body, std::string type) {
        return [body, type](Player& p) { return p.Post("/v1/content", body, type); };
    };
    const std::string level = LevelFileText("Good");
    const std::string multipartType = "multipart/form-data; boundary=XyZ";
    // The statuses follow the stage that fails: 413 for size, 400 for a request whose form cannot
    // be read, 422 for a readable request with unacceptable content. The lengths 129 and 2001 are
    // one past what is accepted. The name with NUL passes its length of 3 explicitly, since a
    // plain literal would end at the NUL and arrive as a valid "a".
    const std::vector<Refused> cases = {
        {"data one byte over the limit", upload(Upload().Data(std::string(kMaxData + 1, 'x'))), 413,
         "payload_too_large"},
        {"body far over the limit", upload(Upload().Data(std::string(kMaxData + 2 * 1024 * 1024, 'x'))), 413,
         "payload_too_large"},
        {"multipart without a boundary", raw("name=x", "multipart/form-data"), 400, "bad_request"},
        {"multipart cut off",
         raw("--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nabc", multipartType), 400,
         "bad_request"},
        {"multipart with garbage framing", raw("this is not multipart at all", multipartType), 400,
         "bad_request"},
        {"not multipart", raw(R"({"name": "x", "data": "y"})", "application/json"), 400, "bad_request"},
        {"no data part", raw(Multipart({{"name", "x"}}), multipartType), 400, "bad_request"},
        {"no name part", raw(Multipart({{"data", "x"}}), multipartType), 400, "bad_request"},
        {"repeated name part", raw(Multipart({{"name", "a"}, {"name", "b"}, {"data", "x"}}), multipartType),
         400, "bad_request"},
        {"isPublic neither true nor false", upload(Upload().IsPublic("yes")), 400, "bad_request"},
        {"empty name", upload(Upload().Name("")), 422, "invalid_content"},
        {"name not UTF-8", upload(Upload().Name("Lava \xff\xfe")), 422, "invalid_content"},
        {"name with an overlong encoding", upload(Upload().Name("\xc0\xaf")), 422, "invalid_content"},
        {"name with a surrogate", upload(Upload().Name("\xed\xa0\x80")), 422, "invalid_content"},
        {"name with NUL", upload(Upload().Name(std::string("a\0b", 3))), 422, "invalid_content"},
        {"description not UTF-8", upload(Upload().Description("\x80")), 422, "invalid_content"},
        {"name of 129 characters", upload(Upload().Name(std::string(129, 'n'))), 422, "invalid_content"},
        {"name of 129 two-byte characters", upload(Upload().Name(Repeat("é", 129))), 422, "invalid_content"},
        {"description of 2001 characters", upload(Upload().Description(std::string(2001, 'd'))), 422,
         "invalid_content"},
        {"custom identifier of 129 characters", upload(Upload().CustomId(std::string(129, 'c'))), 422,
         "invalid_content"},
        {"unknown tag", upload(Upload().Tags({"00000000-0000-0000-0000-000000000000"})), 422,
         "invalid_content"},
        {"level item holding no JSON", upload(Upload().Tags({kLevelTag}).Data("hello")), 422,
         "invalid_content"},
        {"level item holding an array", upload(Upload().Tags({kLevelTag}).Data("[1, 2, 3]")), 422,
         "invalid_content"},
        {"level item with a member of the wrong type",
         upload(Upload().Tags({kLevelTag}).Data(R"({"Difficulty": "hard"})")), 422, "invalid_content"},
        {"level item cut in half", upload(Upload().Tags({kLevelTag}).Data(level.substr(0, level.size() / 2))),
         422, "invalid_content"},
        {"level item not UTF-8", upload(Upload().Tags({kLevelTag}).Data("{\"name\": \"\xff\"}")), 422,
         "invalid_content"},
        {"info item holding a level number out of range",
         upload(Upload().Tags({kInfoTag}).Data(R"({"Difficulty": 99999999999})")), 422, "invalid_content"},
        {"info item holding text", upload(Upload().Tags({kInfoTag}).Data("levelContentID=1")), 422,
         "invalid_content"},
        {"info item with endPos as text", upload(Upload().Tags({kInfoTag}).Data(R"({"endPos": "far"})")), 422,
         "invalid_content"},
    };
    for (const Refused& refused : cases) {
        httplib::Result result = refused.send(player);
        // A Result is empty when no response came back, so this must stop the test before the
        // result is dereferenced.
        ASSERT_TRUE(result) << refused.what << ": no answer";
        EXPECT_EQ(result->status, refused.status) << refused.what << ": " << result->body;
        EXPECT_EQ(ErrorCode(result), refused.code) << refused.what << ": " << result->body;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << refused.what;
    }
    // One look at the end covers all the cases, as they were sent by the same player: a refused
    // upload that was stored after all would show in the total.
    EXPECT_EQ(player.List("limit=100").total, 0);
}

// When the HTTP library refuses a body before reading all of it, the rest must not be read as
// the next request of the connection (a client, or a proxy in front, would get answers out of
// step): the answer closes the connection.
TEST_P(BadInput, ARefusedBodyIsNeverReadAsTheNextRequest) {
    const int port = Start();
    Player player(port);
    player.SignIn();
    // A complete request with a valid token, so if leftover bytes were taken for a request they
    // would get an answer of their own and be noticed.
    const std::string next =
        "GET /v1/tags HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + player.token() + "\r\n\r\n";
    // Both bodies carry that request inside them. In the second, 300000 filler bytes put it far
    // behind the point where the framing is already wrong.
    const struct {
        std::string what;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"multipart without a boundary", "multipart/form-data", "name=x" + next},
        {"multipart that does not start with its boundary", "multipart/form-data; boundary=XyZ",
         "XyZ\r\n" + std::string(300000, 'd') + next},
    };
    for (const auto& c : cases) {
        RawSocket connection(port);
        ASSERT_TRUE(connection.connected());
        // Content-Length covers the body with its embedded request, and the same request follows
        // once more after the body. Neither copy may be answered.
        ASSERT_TRUE(connection.Send("POST /v1/content HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                    player.token() + "\r\nContent-Type: " + c.contentType +
                                    "\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" +
                                    c.body + next));
        // Closed at once, not after the 5 s of an idle keep-alive connection.
        const std::string answers = connection.ReceiveAll(3);
        EXPECT_TRUE(connection.closed()) << c.what;
        // With position 0, rfind matches at the very start only. The search below begins at index
        // 1 to step over this first status line.
        EXPECT_EQ(answers.rfind("HTTP/1.1 400", 0), 0u) << c.what;
        // Exactly one answer: the body's bytes and the request after it were not served.
        EXPECT_EQ(answers.find("HTTP/1.1", 1), std::string::npos) << c.what << ":\n" << answers;
    }
    EXPECT_EQ(player.List("").total, 0);
}

TEST_P(BadInput, UploadsAtTheLimitsAreKeptExactly) {
    const int port = Start();
    Player player(port);
    player.SignIn();
    // Mostly zero bytes, so the data also shows that NULs survive storage.
    std::string data(kMaxData, '\0');
    // The first byte of each 4096-byte block holds the block number modulo 256: offset 4096 holds
    // 1, and offset 1048576 is back at 0. A lost or shifted block within such a run changes the
    // bytes.
    for (std::size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>(i / 4096);
    // The first entry has the longest accepted texts, its name being 128 characters in 256 bytes.
    // The second holds quotes and SQL fragments that must come back as plain text. Empty data is
    // valid, unlike a missing data part.
    const std::vector<Upload> uploads = {
        Upload().Name(Repeat("é", 128)).Description(std::string(2000, 'd')).CustomId(std::string(128, 'c')),
        Upload().Name("'; DROP TABLE items; --").Description("\" OR \"\"=\"").CustomId("Robert'); --"),
        Upload().Name("Biggest").Data(data),
        Upload().Name("Empty data").Data(""),
    };
    for (const Upload& upload : uploads) {
        const protocol::ContentItem created = player.Create(upload);
        // Read back by a separate request, so the checks compare what was stored and not just the
        // answer to the upload.
        const protocol::ContentItem stored = player.Item(created.id, false);
        EXPECT_EQ(stored.name, upload.name);
        EXPECT_EQ(stored.description, upload.description);
        EXPECT_EQ(stored.customId, upload.customId);
        httplib::Result bytes = player.Get("/v1/content/" + created.id + "/data");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->body.size(), upload.data.size());
        // A plain comparison, because EXPECT_EQ would print both bodies on a mismatch, up to 16
        // MiB each.
        EXPECT_TRUE(bytes->body == upload.data) << upload.name;
    }
    EXPECT_EQ(player.List("").total, 4);
}

TEST_P(BadInput, BadQueriesAndCallsAreRefused) {
    const int port = Start();
    Player player(port);
    player.SignIn();
    // The item has to exist, so that a bad parameter on its path gives 400 for the parameter and
    // not 404 for the item.
    const std::string id = player.Create(Upload().Name("Only")).id;
    // Numbers fail for sign, form and range alike. The limit of 101 is one past the largest page,
    // and "%2010" decodes to a 10 with a leading space, which is not trimmed. The search of 257
    // characters is one too long.
    const struct {
        std::string path;
        int status;
        std::string code;
    } cases[] = {
        {"/v1/content?offset=-1", 400, "bad_request"},
        {"/v1/content?offset=abc", 400, "bad_request"},
        {"/v1/content?offset=1.5", 400, "bad_request"},
        {"/v1/content?offset=99999999999", 400, "bad_request"},
        {"/v1/content?limit=10000", 400, "bad_request"},
        {"/v1/content?limit=101", 400, "bad_request"},
        {"/v1/content?limit=0", 400, "bad_request"},
        {"/v1/content?limit=-5", 400, "bad_request"},
        {"/v1/content?limit=%2010", 400, "bad_request"},
        {"/v1/content?tags=a%27%20OR%201%3D1", 400, "bad_request"},
        {"/v1/content?search=" + std::string(257, 's'), 400, "bad_request"},
        {"/v1/content?search=%FF%FE", 400, "bad_request"},
        {"/v1/content?search=a%00b", 400, "bad_request"},
        {"/v1/content/" + id + "?statistics=maybe", 400, "bad_request"},
        {"/v1/subscriptions?limit=101", 400, "bad_request"},
        {"/v1/content/" + id + "/nothing", 404, "not_found"},
        {"/v1/nothing", 404, "not_found"},
        {"/nothing", 404, "not_found"},
    };
    for (const auto& call : cases) {
        httplib::Result result = player.Get(call.path);
        ASSERT_TRUE(result) << call.path;
        EXPECT_EQ(result->status, call.status) << call.path << ": " << result->body;
        EXPECT_EQ(ErrorCode(result), call.code) << call.path;
    }
    // 256 characters are still accepted; the search just finds nothing.
    EXPECT_EQ(player.List("search=" + std::string(256, 's')).total, 0);

    // The path is known but takes no POST, so the answer is 405 with the permitted methods and not
    // 404.
    httplib::Result wrongMethod = player.Post("/v1/content/" + id, "", "text/plain");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
    EXPECT_EQ(wrongMethod->get_header_value("Allow"), "GET, DELETE");

    // A bare client, since Player would send its own token.
    httplib::Client anonymous("127.0.0.1", port);
    for (const std::string& header : std::vector<std::string>{
             "", "Bearer", "Bearer nonsense", "Basic dXNlcjpwYXNz", "Bearer " + std::string(64, '0')}) {
        httplib::Headers headers;
        // The empty entry stands for a request with no Authorization header at all.
        if (!header.empty()) headers.emplace("Authorization", header);
        httplib::Result result = anonymous.Get("/v1/content", headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << header;
        EXPECT_EQ(ErrorCode(result), "unauthorized") << header;
    }
    // Signing in needs no token, so these bodies get as far as the parser: an array, a cut-off
    // object, a token of the wrong type and a byte that is not UTF-8.
    for (const std::string body : {"[1]", "{", R"({"token": 5})", "\xff"}) {
        httplib::Result result = anonymous.Post("/v1/auth/anonymous", body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << body;
    }
    // Still the one item made at the start: the refused POST to its path neither removed it nor
    // added another.
    EXPECT_EQ(player.List("").total, 1);
}

TEST_P(BadInput, RequestRatesAreLimitedPerPlayerAndAddress) {
    // The limiter reads its time from here, so the test moves the clock by hand and never waits.
    // It is atomic because the server may read it from another thread.
    std::atomic<std::int64_t> nanoseconds{0};
    const RateLimiter::Clock clock = [&] {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds.load()));
    };
    ServerConfig config = TestConfig(*database_);
    config.ratePerPlayerPerMinute = 3;
    // Zero turns a limit off, so each half of the test meets one limit alone.
    config.ratePerAddressPerMinute = 0;
    {
        Player player(Start(config, {clock}));
        player.SignIn();
        // Three requests pass right after signing in, so the sign-in does not count against the
        // player's allowance.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(player.Get("/v1/tags")->status, 200);
        httplib::Result limited = player.Get("/v1/tags");
        ASSERT_TRUE(limited);
        EXPECT_EQ(limited->status, 429);
        EXPECT_EQ(ErrorCode(limited), "rate_limited");
        // Three per minute means one request is earned back every 60 / 3 = 20 s, and the clock has
        // not moved since the allowance ran out.
        EXPECT_EQ(limited->get_header_value("Retry-After"), "20");
        // A second player from the same address still gets through, which shows that the count is
        // kept per player.
        Player other(server_->port());
        other.SignIn();
        EXPECT_EQ(other.Get("/v1/tags")->status, 200);
        // Twenty seconds earn back exactly one request: the next call passes and the one after it
        // is refused. A counter that started afresh would let more through.
        nanoseconds += std::chrono::nanoseconds(std::chrono::seconds(20)).count();
        EXPECT_EQ(player.Get("/v1/tags")->status, 200);
        EXPECT_EQ(player.Get("/v1/tags")->status, 429);
    }

    // The limits swap roles. Sign-ins carry no player yet, so they count by address: two pass and
    // the third is refused.
    config.ratePerPlayerPerMinute = 0;
    config.ratePerAddressPerMinute = 2;
    const int port = Start(config, {clock});
    httplib::Client anonymous("127.0.0.1", port);
    EXPECT_EQ(anonymous.Post("/v1/auth/anonymous", "{}", "application/json")->status, 200);
    EXPECT_EQ(anonymous.Post("/v1/auth/anonymous", "{}", "application/json")->status, 200);
    EXPECT_EQ(anonymous.Post("/v1/auth/anonymous", "{}", "application/json")->status, 429);
    // The health check still answers although the address has used up its allowance.
    EXPECT_EQ(anonymous.Get("/healthz")->status, 200);
}

TEST_P(BadInput, AccessLogHasOneJsonLinePerRequestAndNoSecrets) {
    ServerConfig config = TestConfig(*database_);
    config.accessLog = (dir_.path() / "access.log").string();
    Player player(Start(config));
    player.SignIn();
    // The search text holds a word that is looked for in the log below, to show that query strings
    // are left out.
    player.List("search=secret%20words");
    EXPECT_EQ(player.Get("/v1/content/none")->status, 404);
    // The client disconnects and the server is destroyed before the file is opened, so the log is
    // complete when it is read.
    player.http().stop();
    server_.reset();

    std::ifstream log(dir_.path() / "access.log");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find(player.token()), std::string::npos);
        EXPECT_EQ(line.find("secret"), std::string::npos);
        // parse throws on a line that is not valid JSON, which fails the test.
        lines.push_back(nlohmann::json::parse(line));
    }
    // One line each for the sign-in, the list and the failed lookup, in the order they were sent.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["path"], "/v1/auth/anonymous");
    EXPECT_EQ(lines[1]["method"], "GET");
    EXPECT_EQ(lines[1]["path"], "/v1/content");
    EXPECT_EQ(lines[1]["status"], 200);
    // The log identifies the player by id; the token must not appear in it.
    EXPECT_EQ(lines[1]["player"], player.id());
    EXPECT_EQ(lines[2]["status"], 404);
    // The duration differs from run to run, so just its type is checked.
    EXPECT_TRUE(lines[2]["ms"].is_number());
}

// Runs the tests above once on SQLite and once on PostgreSQL, so both stores must give the same
// statuses, codes and totals.
INSTANTIATE_TEST_SUITE_P(Stores, BadInput, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
}  // namespace vantorra::server::testing
