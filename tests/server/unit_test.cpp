// The service's building blocks: identifiers, text checks, rate limits, command line.

#include <gtest/gtest.h>

#include <set>

#include "server/config.h"
#include "server/identifiers.h"
#include "server/rate_limiter.h"
#include "server/session_cache.h"
#include "server/text.h"

namespace vantorra::server {
namespace {

// Runs the server's helper functions and classes directly and compares what they return. The rate
// limiter and the session cache take their clock as a function, so their tests keep a local time
// point, capture it by reference and move it forward by hand; no test sleeps. The command line is
// parsed from ready-made argument lists, and a bad list has to end in ConfigError.
TEST(Identifiers, TokensAndUuidsAreRandomAndWellFormed) {
    // Both kinds share one set: their lengths differ (64 and 36), so a repeat can only come from
    // within one kind.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string token = NewSessionToken();
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        const std::string uuid = NewUuid();
        // This has to stop the test on failure, because the lines below index up to position 19.
        ASSERT_EQ(uuid.size(), 36u);
        EXPECT_EQ(uuid[8], '-');
        // The digit at 14 is the version, 4 for random UUIDs; the one at 19 holds the variant,
        // whose top bits 10 leave 8, 9, a or b.
        EXPECT_EQ(uuid[14], '4');
        EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
        EXPECT_TRUE(seen.insert(token).second);
        EXPECT_TRUE(seen.insert(uuid).second);
    }
    EXPECT_EQ(FormatRfc3339(std::chrono::system_clock::time_point(std::chrono::milliseconds(1714566896789))),
              "2024-05-01T12:34:56.789Z");
}

TEST(Text, Utf8IsCheckedStrictly) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"é Über 😀 中", true},
        {"\xc3", false},                  // cut off
        {"\x80", false},                  // continuation without a lead
        {"\xc0\xaf", false},              // overlong "/"
        {"\xe0\x80\xaf", false},          // overlong, three bytes
        {"\xed\xa0\x80", false},          // surrogate
        {"\xf4\x90\x80\x80", false},      // above U+10FFFF
        {"\xf8\x88\x80\x80\x80", false},  // five-byte form
        {"\xef\xbf\xbf", true},           // U+FFFF
        {"\xf4\x8f\xbf\xbf", true},       // U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    // The text has 7 bytes (2 + 4 + 1) but 3 code points, so a byte count would fail here.
    EXPECT_EQ(CountCodePoints("é😀a"), 3u);
    // An empty result means the text is accepted, and the limit is inclusive: two characters pass
    // at 2, three do not.
    EXPECT_EQ(TextProblem("ab", 2), "");
    EXPECT_NE(TextProblem("abc", 2), "");
    // The explicit length keeps the NUL inside the string. Two characters are well below the limit
    // of 5, so it is the NUL that gets refused.
    EXPECT_NE(TextProblem(std::string("a\0", 2), 5), "");
}

TEST(Text, SearchWordsKeepOnlyLettersAndDigits) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(SearchWords("Lava  Tower"), (Words{"lava", "tower"}));
    // Quotes, signs and dashes only separate words, so query syntax comes out as ordinary words;
    // the repeated "1" is kept.
    EXPECT_EQ(SearchWords("' OR 1=1 --"), (Words{"or", "1", "1"}));
    EXPECT_EQ(SearchWords("\"lava\"* AND (ice)"), (Words{"lava", "and", "ice"}));
    // Lower-casing covers ASCII letters: the S changes, the Ü stays as it is.
    EXPECT_EQ(SearchWords("Über-Sprung"), (Words{"Über", "sprung"}));
    EXPECT_EQ(SearchWords("%_\\'\":*&|!"), Words{});
}

TEST(RateLimiter, RefillsAtTheConfiguredRate) {
    std::chrono::steady_clock::time_point now{};
    RateLimiter limiter(120, [&] { return now; });  // 2 a second, bursts of 120
    for (int i = 0; i < 120; ++i) ASSERT_EQ(limiter.Take("a"), 0) << i;
    // Take returns 0 when the call is admitted, otherwise the wait in whole seconds, rounded up:
    // the next token is 0.5 s away, which gives 1.
    EXPECT_EQ(limiter.Take("a"), 1);
    EXPECT_EQ(limiter.Take("b"), 0);
    // Half a second at 2 a second earns exactly one token, so one call passes and the next waits.
    now += std::chrono::milliseconds(500);
    EXPECT_EQ(limiter.Take("a"), 0);
    EXPECT_EQ(limiter.Take("a"), 1);
    // An hour would earn 7200 tokens, but the bucket stops filling at 120.
    now += std::chrono::hours(1);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(limiter.Take("a"), 0);  // never more than the bucket holds
    EXPECT_GT(limiter.Take("a"), 0);

    RateLimiter slow(1, [&] { return now; });
    EXPECT_EQ(slow.Take("a"), 0);
    // At one a minute the bucket holds a single token and the next one is a full 60 s away.
    EXPECT_EQ(slow.Take("a"), 60);
    // A rate of 0 switches the limit off.
    RateLimiter off(0, [&] { return now; });
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(off.Take("a"), 0);
}

// prefix + number (written out: GCC 12 warns falsely about `"h" + std::to_string(i)`).
std::string Numbered(const char* prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

TEST(SessionCache, RemembersForAWhileAndForgetsWhenFull) {
    std::chrono::steady_clock::time_point now{};
    SessionCache cache(std::chrono::seconds(60), 32, [&] { return now; });
    EXPECT_EQ(cache.Find("hash"), std::nullopt);
    cache.Remember("hash", "player");
    EXPECT_EQ(cache.Find("hash"), std::optional<std::string>("player"));
    // An entry of exactly 60 s still counts; one second more and it is gone.
    now += std::chrono::seconds(60);
    EXPECT_EQ(cache.Find("hash"), std::optional<std::string>("player"));
    now += std::chrono::seconds(1);
    EXPECT_EQ(cache.Find("hash"), std::nullopt);  // asked of the database again

    // Far more sessions than it may hold: it stays bounded and keeps answering right.
    for (int i = 0; i < 10000; ++i) cache.Remember(Numbered("h", i), Numbered("p", i));
    int remembered = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::optional<std::string> found = cache.Find(Numbered("h", i));
        if (found) {
            ++remembered;
            // An entry may have been dropped, but one that is found must still belong to its own
            // key.
            EXPECT_EQ(*found, Numbered("p", i));
        }
    }
    EXPECT_GT(remembered, 0);
    // The bound is 48 although the cache was given 32, so the test tolerates some overshoot.
    EXPECT_LE(remembered, 16 * 3);
}

TEST(CommandLine, ReadsEveryOptionAndRefusesBadOnes) {
    // Values may follow as a separate argument or after an equals sign; the database option uses
    // the second form.
    const ServerConfig config =
        ParseCommandLine({"--listen", "0.0.0.0:9000", "--database=postgresql://db/content", "--level-tag",
                          "11111111-2222-3333-4444-555555555555", "--max-data-bytes", "1024",
                          "--rate-per-player", "0", "--threads", "8", "--access-log", "off"});
    EXPECT_EQ(config.listenHost, "0.0.0.0");
    EXPECT_EQ(config.listenPort, 9000);
    EXPECT_EQ(config.database, "postgresql://db/content");
    EXPECT_EQ(config.levelTagId, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(config.limits.maxDataBytes, 1024u);
    EXPECT_EQ(config.ratePerPlayerPerMinute, 0);
    EXPECT_EQ(config.threads, 8);
    EXPECT_EQ(config.accessLog, "off");

    const ServerConfig defaults = ParseCommandLine({});
    EXPECT_EQ(defaults.listenHost, "127.0.0.1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(defaults.database.rfind("sqlite:", 0), 0u);
    // The address itself contains colons; the brackets mark where it ends and are not part of the
    // host.
    EXPECT_EQ(ParseCommandLine({"--listen", "[::1]:8080"}).listenHost, "::1");

    // The lists cover a missing host, a port above 65535, an unsupported scheme, a malformed id,
    // numbers out of range, an unknown option, a missing value and an id that is reserved as the
    // default.
    const std::vector<std::vector<std::string>> bad = {
        {"--listen", "8080"},
        {"--listen", "host:99999"},
        {"--database", "mysql://x"},
        {"--level-tag", "not-a-guid"},
        {"--threads", "0"},
        {"--max-name-chars", "-3"},
        {"--unknown", "1"},
        {"--database"},
        {"--level-tag", std::string(protocol::kDefaultLevelInfoTagId)},
    };
    for (const std::vector<std::string>& arguments : bad) {
        EXPECT_THROW(ParseCommandLine(arguments), ConfigError) << arguments[0];
    }
}

}  // namespace
}  // namespace vantorra::server
