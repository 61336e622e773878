// The service's own request parsing: body framing, chunked bodies, multipart forms read in pieces
// of any size, query strings.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "server/http_body.h"
#include "server/multipart.h"
#include "server/query_string.h"

namespace vantorra::server {
namespace {

// A connection that hands over at most `step` bytes per read.
class TextSource final : public ByteSource {
   public:
    TextSource(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
    // Hands over the smallest of the room offered, the step and what is left, then 0 at the end,
    // as a closed connection does. Eight bytes in steps of 3 arrive as 3, 3, 2 and 0.
    std::ptrdiff_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min({capacity, step_, text_.size() - offset_});
        std::copy_n(text_.data() + offset_, count, buffer);
        offset_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    // What the reader under test has not taken yet.
    std::string rest() const { return text_.substr(offset_); }

   private:
    std::string text_;
    std::size_t step_;
    // Stays at or below the text's length, so the subtraction in Read can't wrap around.
    std::size_t offset_ = 0;
};

TEST(BodyFraming, OnlyUnambiguousFramingsAreAccepted) {
    using Kind = BodyFraming::Kind;
    // Each string stands for one header line, so {"5", "5"} is a repeated header and {"5, 5"} a
    // single one with a list; both are refused though the values agree. A length beyond 64 bits is
    // accepted as the largest value, 18446744073709551615, so it can be turned down for its size
    // and not its form. Kind and length matter only in accepted cases.
    const struct {
        std::vector<std::string> transferEncodings;
        std::vector<std::string> contentLengths;
        bool accepted;
        Kind kind;
        std::uint64_t length;
    } cases[] = {
        {{}, {}, true, Kind::None, 0},
        {{}, {"0"}, true, Kind::Length, 0},
        {{}, {" 1234 "}, true, Kind::Length, 1234},
        {{}, {"18446744073709551615"}, true, Kind::Length, std::numeric_limits<std::uint64_t>::max()},
        {{}, {"99999999999999999999999999"}, true, Kind::Length, std::numeric_limits<std::uint64_t>::max()},
        {{"chunked"}, {}, true, Kind::Chunked, 0},
        {{"Chunked"}, {}, true, Kind::Chunked, 0},
        {{}, {"-1"}, false, Kind::None, 0},
        {{}, {"+5"}, false, Kind::None, 0},
        {{}, {"1e3"}, false, Kind::None, 0},
        {{}, {""}, false, Kind::None, 0},
        {{}, {"5", "5"}, false, Kind::None, 0},
        {{}, {"5, 5"}, false, Kind::None, 0},
        {{"chunked"}, {"5"}, false, Kind::None, 0},
        {{"gzip, chunked"}, {}, false, Kind::None, 0},
        {{"chunked", "chunked"}, {}, false, Kind::None, 0},
        {{"identity"}, {}, false, Kind::None, 0},
    };
    for (const auto& c : cases) {
        const FramingResult result = ParseBodyFraming(c.transferEncodings, c.contentLengths);
        const std::string label = (c.transferEncodings.empty() ? "" : c.transferEncodings.front()) + "|" +
                                  (c.contentLengths.empty() ? "" : c.contentLengths.front());
        // Must stop the test on a mismatch, since the framing is dereferenced below.
        ASSERT_EQ(result.framing.has_value(), c.accepted) << label << ": " << result.problem;
        // A refusal has no framing to look at, only a text that says why.
        if (!c.accepted) {
            EXPECT_FALSE(result.problem.empty()) << label;
            continue;
        }
        EXPECT_EQ(result.framing->kind, c.kind) << label;
        EXPECT_EQ(result.framing->length, c.length) << label;
    }
}

TEST(BodyReader, DecodesChunkedBodiesInPiecesOfAnySize) {
    // Follows each body on the wire, as a second request on the same connection would.
    const std::string next = "GET /next HTTP/1.1\r\n\r\n";
    // Sizes are hexadecimal: 1A is 26, the number of z's. Extensions after the semicolon and
    // trailer fields are read past and leave nothing in the body.
    const struct {
        std::string what;
        std::string wire;
        std::string body;
    } cases[] = {
        {"seven-byte chunks", "7\r\nabcdefg\r\n7\r\nhijklmn\r\n3\r\nopq\r\n0\r\n\r\n", "abcdefghijklmnopq"},
        {"upper-case size and extensions", "1A;name=value\r\n" + std::string(26, 'z') + "\r\n0;last\r\n\r\n",
         std::string(26, 'z')},
        {"leading zeros", "0005\r\nhello\r\n0\r\n\r\n", "hello"},
        {"trailer fields", "5\r\nhello\r\n0\r\nX-Check: 1\r\nX-Other: 2\r\n\r\n", "hello"},
        {"nothing", "0\r\n\r\n", ""},
    };
    for (const auto& c : cases) {
        // Steps of 1 split each line ending in two. With 4096 the body and the next request could
        // come in a single read, so the reader must not ask for more than it is sure belongs to
        // the body.
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
            TextSource source(c.wire + next, step);
            BodyReader reader(source, {BodyFraming::Kind::Chunked, 0}, 1000);
            std::string body;
            EXPECT_TRUE(reader.ReadAll(body)) << c.what << " in steps of " << step;
            EXPECT_EQ(body, c.body) << c.what << " in steps of " << step;
            // Counts decoded bytes, not those on the wire: 7 + 7 + 3 = 17 in the first case.
            EXPECT_EQ(reader.received(), c.body.size()) << c.what;
            // Not a byte of the next request was taken.
            EXPECT_EQ(source.rest(), next) << c.what << " in steps of " << step;
        }
    }
}

TEST(BodyReader, RefusesBrokenAndOversizedBodies) {
    using State = BodyReader::State;
    // The limit is 10 bytes in all these cases. In the first, 8 bytes fit, but the announced 3
    // more would make 11, so the reader stops with 8 received. The 24 hexadecimal f's need 96 bits
    // and must count as too large, not wrap to a small number. Malformed means the bytes break the
    // format; Broken means that they end too early.
    const struct {
        std::string what;
        BodyFraming framing;
        std::string wire;
        State state;
        std::uint64_t receivedAtMost;
    } cases[] = {
        {"a chunk past the limit, refused before its data",
         {BodyFraming::Kind::Chunked, 0},
         "8\r\n12345678\r\n3\r\n",
         State::TooLarge,
         8},
        {"a huge chunk size",
         {BodyFraming::Kind::Chunked, 0},
         "ffffffffffffffffffffffff\r\n",
         State::TooLarge,
         0},
        {"a length past the limit", {BodyFraming::Kind::Length, 11}, "12345678901", State::TooLarge, 0},
        {"no size", {BodyFraming::Kind::Chunked, 0}, "\r\nabc", State::Malformed, 0},
        {"a size that is not hexadecimal",
         {BodyFraming::Kind::Chunked, 0},
         "5g\r\nhello\r\n",
         State::Malformed,
         0},
        {"a bare LF after the size",
         {BodyFraming::Kind::Chunked, 0},
         "5\nhello\r\n0\r\n\r\n",
         State::Malformed,
         0},
        {"data longer than its size",
         {BodyFraming::Kind::Chunked, 0},
         "3\r\nhello\r\n0\r\n\r\n",
         State::Malformed,
         3},
        {"a size line without end",
         {BodyFraming::Kind::Chunked, 0},
         "5;" + std::string(5000, 'x'),
         State::Malformed,
         0},
        {"a trailer without end",
         {BodyFraming::Kind::Chunked, 0},
         "0\r\nX: " + std::string(10000, 'x'),
         State::Malformed,
         0},
        {"cut off in a chunk", {BodyFraming::Kind::Chunked, 0}, "5\r\nhel", State::Broken, 3},
        {"cut off before the last chunk",
         {BodyFraming::Kind::Chunked, 0},
         "5\r\nhello\r\n",
         State::Broken,
         5},
        {"cut off before its length", {BodyFraming::Kind::Length, 9}, "hello", State::Broken, 5},
    };
    for (const auto& c : cases) {
        TextSource source(c.wire, 5);
        BodyReader reader(source, c.framing, 10);
        std::string body;
        EXPECT_FALSE(reader.ReadAll(body)) << c.what;
        EXPECT_EQ(reader.state(), c.state) << c.what;
        // An upper bound, not an exact count: it shows that refused data wasn't read, and leaves
        // open how much of the valid part was.
        EXPECT_LE(reader.received(), c.receivedAtMost) << c.what;
    }
}

// Collects what the parser finds, as text: "[name|file|type]content" per part.
class Collector final : public MultipartParser::Handler {
   public:
    bool OnPart(const MultipartParser::Part& part) override {
        parts += "[" + part.name + "|" + part.fileName + "|" + part.contentType + "]";
        return true;
    }
    // Content may arrive in several calls, depending on where the body was cut. Appending makes
    // the result the same however it was split.
    bool OnData(std::string_view bytes) override {
        parts += bytes;
        return true;
    }
    // The semicolon makes a missing or repeated end of a part visible in the text.
    bool OnPartEnd() override {
        parts += ";";
        return true;
    }
    std::string parts;
};

TEST(Multipart, ReadsTheSameFormWhereverTheBodyIsCut) {
    const std::string boundary = "------------------------d74496d66958873e";
    // Packs the awkward but valid forms into one body: spaces after a delimiter, header names and
    // form-data in other cases, an unquoted name, escaped quotes in a file name, and an epilogue
    // to ignore. The data holds "\r\n--" and "\r\n-", which begin like a delimiter and turn out to
    // be content.
    const std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nLava Tower\r\n--" +
        boundary + "  \r\ncontent-disposition: FORM-DATA; name=isPublic\r\n\r\ntrue\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a \\\"b\\\".json\"\r\n"
        "Content-Type: application/json\r\n\r\n{\"x\": \"\r\n--not the boundary\r\n-" +
        "\"}\r\n--" + boundary + "--\r\nepilogue";
    // The bytes that only looked like a delimiter must come back in full, and the file name
    // without its backslashes.
    const std::string expected =
        "[name||]Lava Tower;[isPublic||]true;[data|a \"b\".json|application/json]{\"x\": \"\r\n--not the "
        "boundary\r\n-\"};";
    // Tries each way to cut the body in two, both ends included, where one of the pieces is empty.
    // Each cut needs a parser and collector of its own, as both keep state.
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        Collector collector;
        MultipartParser parser(boundary, collector);
        ASSERT_TRUE(parser.Feed(std::string_view(body).substr(0, cut))) << cut << ": " << parser.problem();
        ASSERT_TRUE(parser.Feed(std::string_view(body).substr(cut))) << cut << ": " << parser.problem();
        ASSERT_TRUE(parser.Finish()) << cut << ": " << parser.problem();
        ASSERT_EQ(collector.parts, expected) << "cut at " << cut;
    }
    Collector collector;
    MultipartParser parser(boundary, collector);
    // Byte by byte, so a delimiter is spread over many calls. The view points at the loop variable
    // and is good for one call only, so the parser has to copy what it holds back.
    for (const char c : body) ASSERT_TRUE(parser.Feed(std::string_view(&c, 1))) << parser.problem();
    EXPECT_TRUE(parser.Finish());
    EXPECT_EQ(collector.parts, expected);
}

TEST(Multipart, RefusesMalformedForms) {
    // A correct part, so that the cases built on it fail only for what surrounds it or where it is
    // cut. Dropping its last 3 characters removes the content and its line break.
    const std::string part = "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    const struct {
        std::string what;
        std::string body;
    } cases[] = {
        {"no boundary first", "XyZ\r\n" + part + "--XyZ--"},
        {"a preamble", "hello\r\n--XyZ\r\n" + part + "--XyZ--"},
        {"cut off in a part", "--XyZ\r\n" + part.substr(0, part.size() - 3)},
        {"no closing delimiter", "--XyZ\r\n" + part},
        {"garbage after a delimiter", "--XyZ\r\n" + part + "--XyZjunk\r\n"},
        {"no Content-Disposition", "--XyZ\r\nContent-Type: text/plain\r\n\r\nx\r\n--XyZ--"},
        {"no field name", "--XyZ\r\nContent-Disposition: form-data; filename=\"f\"\r\n\r\nx\r\n--XyZ--"},
        {"not form-data", "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--XyZ--"},
        {"an unclosed quote", "--XyZ\r\nContent-Disposition: form-data; name=\"a\r\n\r\nx\r\n--XyZ--"},
        {"a folded header", "--XyZ\r\nContent-Disposition: form-data;\r\n name=\"a\"\r\n\r\nx\r\n--XyZ--"},
        {"headers without end", "--XyZ\r\nContent-Disposition: form-data; name=\"" + std::string(20000, 'a')},
    };
    for (const auto& c : cases) {
        Collector collector;
        MultipartParser parser("XyZ", collector);
        const bool fed = parser.Feed(c.body);
        // Some faults show while feeding, others only at the end: a missing closing delimiter
        // can't be known before Finish. Either may refuse the form, and Finish isn't called once
        // Feed has failed.
        EXPECT_FALSE(fed && parser.Finish()) << c.what;
        EXPECT_FALSE(parser.problem().empty()) << c.what;
    }
}

TEST(Multipart, BoundaryComesFromTheContentType) {
    // Quotes allow a space in the boundary, but not a line break. MIME limits a boundary to 70
    // characters, so 71 are refused. Types other than multipart/form-data give none, even with a
    // boundary parameter.
    const struct {
        std::string contentType;
        std::optional<std::string> boundary;
    } cases[] = {
        {"multipart/form-data; boundary=XyZ", "XyZ"},
        {"Multipart/Form-Data;boundary=\"a b'c\"", "a b'c"},
        {"multipart/form-data; charset=utf-8; boundary=----x", "----x"},
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"multipart/form-data; boundary=" + std::string(71, 'b'), std::nullopt},
        {"multipart/form-data; boundary=\"a\r\nb\"", std::nullopt},
        {"multipart/mixed; boundary=XyZ", std::nullopt},
        {"application/json", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MultipartBoundary(c.contentType), c.boundary) << c.contentType;
}

TEST(QueryString, ReadsAsTheUrlStandardSays) {
    // Pairs are split before they are decoded, so %26 and %3D end up as plain characters in a
    // value. Only the first "=" separates: "search=a=b" has the value "a=b". Incomplete or invalid
    // escapes stay as they are, empty pieces are skipped, and "=2" counts as a parameter with an
    // empty name. The explicit length of 2 is needed because the expected value contains a zero
    // byte.
    const struct {
        std::string target;
        QueryParameters parameters;
    } cases[] = {
        {"/v1/content?search=a=b", {{"search", "a=b"}}},
        {"/v1/content?search=lava+tower&limit=5", {{"search", "lava tower"}, {"limit", "5"}}},
        {"/v1/content?search=%3D%26%2B%25&x", {{"search", "=&+%"}, {"x", ""}}},
        {"/v1/content?a=%zz&b=%4&c=%41", {{"a", "%zz"}, {"b", "%4"}, {"c", "A"}}},
        {"/v1/content?&&a=1&&=2&", {{"a", "1"}, {"", "2"}}},
        {"/v1/content?a=1#b=2", {{"a", "1"}}},
        {"/v1/content?s=%FF%00", {{"s", std::string("\xff\0", 2)}}},
        {"/v1/content", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseQueryString(QueryOf(c.target)), c.parameters) << c.target;
    // Both parameters are kept, and the lookup returns the first. A name that doesn't occur gives
    // a null pointer, so callers must check before they dereference.
    const QueryParameters twice = ParseQueryString("a=1&a=2");
    ASSERT_NE(FindParameter(twice, "a"), nullptr);
    EXPECT_EQ(*FindParameter(twice, "a"), "1");
    EXPECT_EQ(FindParameter(twice, "b"), nullptr);
}

}  // namespace
}  // namespace vantorra::server
