// Request bodies from clients that mean harm: what the headers give away is refused before a
// byte of the body is read, what is read is counted as it arrives, and well-formed bodies in
// pieces of any size are read whole.

#include <thread>

#include "raw_socket.h"
#include "server_fixture.h"

namespace vantorra::server::testing {
namespace {

const std::string kLevelTag(protocol::kDefaultLevelTagId);
const std::string kMultipart = "Content-Type: multipart/form-data; boundary=XyZ";

class HostileBody : public ServerTest {};

// The status of an answer's first line (0 when there is none).
int StatusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// Sends a request's head without its body and waits briefly for the answer that must come
// without it; "" when none came.
std::string AnswerWithoutBody(int port, const std::string& head) {
    RawSocket connection(port);
    if (!connection.connected() || !connection.Send(head)) return {};
    if (!connection.Readable(3000)) return {};
    std::string answer = connection.ReceiveUntil("}");
    // The body was never read, so the connection must not carry another request.
    const std::string rest = connection.ReceiveAll(5);
    if (!connection.closed()) return "(still open) " + answer;
    return answer + rest;
}

TEST_P(HostileBody, RefusalsComeFromTheHeadersAlone) {
    const int port = Start();
    Player player(port);
    player.SignIn();
    const std::string auth = "Authorization: Bearer " + player.token();
    const std::string item = "/v1/content/" + player.Create(Upload().Name("Kept")).id;
    const struct {
        std::string what;
        std::string requestLine;
        std::vector<std::string> headers;
        int status;
        std::string code;
    } cases[] = {
        {"an upload without a token",
         "POST /v1/content HTTP/1.1",
         {kMultipart, "Content-Length: 17000000"},
         401,
         "unauthorized"},
        {"an upload with an unknown token",
         "POST /v1/content HTTP/1.1",
         {kMultipart, "Authorization: Bearer " + std::string(64, '0'), "Content-Length: 1000"},
         401,
         "unauthorized"},
        {"an upload without a token asking to continue",
         "POST /v1/content HTTP/1.1",
         {kMultipart, "Expect: 100-continue", "Content-Length: 17000000"},
         401,
         "unauthorized"},
        {"an upload over the limit",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Content-Length: 18874369"},
         413,
         "payload_too_large"},
        {"a length of 2^64-1",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Content-Length: 18446744073709551615"},
         413,
         "payload_too_large"},
        {"a negative length",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Content-Length: -1"},
         400,
         "bad_request"},
        {"two lengths",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Content-Length: 5", "Content-Length: 6"},
         400,
         "bad_request"},
        {"a length and chunks",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Transfer-Encoding: chunked", "Content-Length: 5"},
         400,
         "bad_request"},
        {"a coding other than chunked",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Transfer-Encoding: gzip, chunked"},
         400,
         "bad_request"},
        {"a compressed body",
         "POST /v1/content HTTP/1.1",
         {kMultipart, auth, "Content-Encoding: gzip", "Content-Length: 100"},
         400,
         "bad_request"},
        {"an upload that is not a form",
         "POST /v1/content HTTP/1.1",
         {"Content-Type: application/json", auth, "Content-Length: 100"},
         400,
         "bad_request"},
        {"a sign-in body far too long",
         "POST /v1/auth/anonymous HTTP/1.1",
         {"Content-Length: 1000000"},
         413,
         "payload_too_large"},
        {"chunks to the health check",
         "POST /healthz HTTP/1.1",
         {"Transfer-Encoding: chunked"},
         405,
         "method_not_allowed"},
        {"a body to the health check",
         "GET /healthz HTTP/1.1",
         {"Content-Length: 500000000"},
         413,
         "payload_too_large"},
        {"chunks to a listing",
         "GET /v1/tags HTTP/1.1",
         {auth, "Transfer-Encoding: chunked"},
         413,
         "payload_too_large"},
        {"a body to a subscription",
         "PUT " + item + "/subscription HTTP/1.1",
         {auth, "Content-Length: 10"},
         413,
         "payload_too_large"},
        {"a body to a deletion",
         "DELETE " + item + " HTTP/1.1",
         {auth, "Content-Length: 10"},
         413,
         "payload_too_large"},
        {"a body to no endpoint", "POST /v1/nothing HTTP/1.1", {"Content-Length: 1000"}, 404, "not_found"},
    };
    for (const auto& c : cases) {
        const std::string answer = AnswerWithoutBody(port, RawRequest(c.requestLine, c.headers));
        ASSERT_EQ(StatusOf(answer), c.status) << c.what << ":\n" << answer;
        EXPECT_NE(answer.find("\"code\":\"" + c.code + "\""), std::string::npos) << c.what << ":\n" << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << c.what;
    }
    EXPECT_EQ(player.List("").total, 1);
    EXPECT_EQ(player.Get(item)->status, 200);
}

// Rate limits are taken from the headers too, and a body's size weighs in them.
TEST_P(HostileBody, RateLimitsComeBeforeTheBodyAndWeighItsSize) {
    SteppedClocks time;
    ServerConfig config = TestConfig(*database_);
    config.ratePerPlayerPerMinute = 10;
    config.ratePerAddressPerMinute = 0;
    config.rateBytesPerRequest = 1000;
    Player player(Start(config, time.clocks()));
    player.SignIn();
    // 5,000 bytes weigh six requests: four more fit into the minute's ten.
    const std::size_t framing = MultipartBody(Upload().Name("Heavy").Data("")).size();
    const std::string body = MultipartBody(Upload().Name("Heavy").Data(std::string(5000 - framing, 'h')));
    ASSERT_EQ(body.size(), 5000u);
    EXPECT_EQ(player.Post("/v1/content", body, "multipart/form-data; boundary=XyZ")->status, 201);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(player.Get("/v1/tags")->status, 200) << i;
    httplib::Result limited = player.Get("/v1/tags");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);

    // A limited player's upload is refused from its headers, however large it says it is.
    const std::string answer = AnswerWithoutBody(
        server_->port(),
        RawRequest("POST /v1/content HTTP/1.1",
                   {kMultipart, "Authorization: Bearer " + player.token(), "Content-Length: 16000000"}));
    EXPECT_EQ(StatusOf(answer), 429) << answer;
    EXPECT_NE(answer.find("Retry-After: "), std::string::npos) << answer;

    // A chunked body's weight is charged once it has been read.
    time.Advance(std::chrono::minutes(1));
    RawSocket connection(server_->port());
    ASSERT_TRUE(connection.Send(
        RawRequest("POST /v1/content HTTP/1.1",
                   {kMultipart, "Authorization: Bearer " + player.token(), "Transfer-Encoding: chunked"},
                   Chunked(body, 700))));
    EXPECT_EQ(StatusOf(connection.ReceiveUntil("}")), 201);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(player.Get("/v1/tags")->status, 200) << i;
    EXPECT_EQ(player.Get("/v1/tags")->status, 429);
    time.Advance(std::chrono::minutes(1));
    EXPECT_EQ(player.List("").total, 2);
}

TEST_P(HostileBody, ChunkedBodiesAreCountedAsTheyArrive) {
    ServerConfig config = TestConfig(*database_);
    config.limits.maxDataBytes = 64 * 1024;  // bodies up to 64 KiB + 1 MiB
    Player player(Start(config));
    player.SignIn();

    // An endless chunked upload (a form part the service does not read, so only the body's
    // limit stops it): refused once it passes the limit, long before it ends.
    // Chunks without the last, empty one that would end the body.
    const auto openChunks = [](const std::string& bytes) {
        std::string chunks = Chunked(bytes, bytes.size());
        return chunks.substr(0, chunks.size() - std::string("0\r\n\r\n").size());
    };
    RawSocket connection(server_->port());
    ASSERT_TRUE(connection.Send(
        RawRequest("POST /v1/content HTTP/1.1",
                   {kMultipart, "Authorization: Bearer " + player.token(), "Transfer-Encoding: chunked"},
                   openChunks("--XyZ\r\nContent-Disposition: form-data; name=\"padding\"\r\n\r\n"))));
    const std::string oneChunk = openChunks(std::string(16 * 1024, 'c'));
    std::size_t sent = 0;
    while (sent < 64u * 1024 * 1024 && !connection.Readable(0)) {
        if (!connection.Send(oneChunk)) break;
        sent += oneChunk.size();
    }
    const std::string answer = connection.ReceiveUntil("}");
    EXPECT_EQ(StatusOf(answer), 413) << answer;
    // The answer came after 1 MiB and what the sockets buffer, long before 64 MiB.
    EXPECT_LT(sent, 16u * 1024 * 1024);

    // A sign-in's chunks count against its own small limit, and a small one is read.
    RawSocket signIn(server_->port());
    ASSERT_TRUE(signIn.Send(RawRequest("POST /v1/auth/anonymous HTTP/1.1", {"Transfer-Encoding: chunked"},
                                       Chunked("{\"token\": \"" + std::string(8000, 'a') + "\"}", 100))));
    EXPECT_EQ(StatusOf(signIn.ReceiveUntil("}")), 413);
    RawSocket small(server_->port());
    ASSERT_TRUE(small.Send(
        RawRequest("POST /v1/auth/anonymous HTTP/1.1", {"Transfer-Encoding: chunked"}, Chunked("{}", 1))));
    EXPECT_EQ(StatusOf(small.ReceiveUntil("}")), 200);
    EXPECT_EQ(player.List("").total, 0);
}

// Uploads whose bytes come in small pieces: in chunks of 7 bytes, or a sized body sent a few
// bytes at a time. Every piece boundary falls somewhere else in the form's framing.
TEST_P(HostileBody, BodiesInSmallPiecesAreReadWhole) {
    Player player(Start());
    player.SignIn();
    const std::string level = LevelFileText("Pieces", std::string(3000, 'p'));
    const std::string body = MultipartBody(Upload().Name("Pieces").Tags({kLevelTag}).Data(level));
    const std::string head = "Authorization: Bearer " + player.token();

    std::vector<std::string> ids;
    for (const std::size_t piece : {std::size_t{7}, std::size_t{1}}) {
        RawSocket connection(server_->port());
        ASSERT_TRUE(connection.Send(RawRequest("POST /v1/content HTTP/1.1",
                                               {kMultipart, head, "Transfer-Encoding: chunked"},
                                               Chunked(body, piece))));
        const std::string answer = connection.ReceiveUntil("}");
        ASSERT_EQ(StatusOf(answer), 201) << "chunks of " << piece << ": " << answer;
        ids.push_back(protocol::ReadItem(answer.substr(answer.find("\r\n\r\n") + 4)).id);
    }
    {
        RawSocket connection(server_->port());
        ASSERT_TRUE(connection.Send(
            RawRequest("POST /v1/content HTTP/1.1",
                       {kMultipart, head, "Content-Length: " + std::to_string(body.size())})));
        for (std::size_t at = 0; at < body.size(); at += 13) {
            ASSERT_TRUE(connection.Send(std::string_view(body).substr(at, 13)));
            if (at % 1300 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::string answer = connection.ReceiveUntil("}");
        ASSERT_EQ(StatusOf(answer), 201) << answer;
        ids.push_back(protocol::ReadItem(answer.substr(answer.find("\r\n\r\n") + 4)).id);
    }
    for (const std::string& id : ids) {
        httplib::Result data = player.Get("/v1/content/" + id + "/data");
        ASSERT_TRUE(data);
        EXPECT_TRUE(data->body == level) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, HostileBody, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
}  // namespace vantorra::server::testing
