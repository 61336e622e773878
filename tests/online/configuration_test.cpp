// The client's configuration (settings file, environment) and the kept session file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/paths.h"
#include "online/content_service_config.h"
#include "online/session_store.h"
#include "online_test_support.h"

namespace vantorra::online::testing {
namespace {

// Shared by the settings tests and the session file tests, as both kinds of file lie in the
// persistent data folder.
class Configuration : public ::testing::Test {
   protected:
    void SetUp() override {
        // The log outlives a single test, so entries left by an earlier one would satisfy or spoil
        // the checks here. Its stderr output is muted because many cases provoke errors on
        // purpose.
        engine::Log::ClearEntries();
        engine::Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        engine::Log::SetStderrEnabled(true);
        // The environment belongs to the whole process: a URL left set here would override the
        // settings of later tests.
        unsetenv(std::string(kContentUrlVariable).c_str());
    }
    // Opening the stream truncates, so each call replaces the previous settings entirely. The
    // temporary stream closes at the end of the statement, before the configuration is loaded.
    static void WriteSettings(const std::string& text) {
        std::ofstream(engine::paths::PersistentDataPath() + std::string(kContentSettingsFileName)) << text;
    }
    // Built before SetUp runs. Its constructor also unsets the URL variable, so a value from the
    // developer's shell cannot reach the tests.
    TestDataFolder data_;
};

TEST_F(Configuration, WithoutSettingsTheServiceDefaultsApply) {
    const ContentServiceConfig config = LoadContentServiceConfig();
    EXPECT_EQ(config.serviceUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(config.tags.level, protocol::kDefaultLevelTagId);
    EXPECT_EQ(config.tags.levelInfo, protocol::kDefaultLevelInfoTagId);
    EXPECT_GT(config.requestTimeoutMs, 0);
    // Having no settings file is a normal state and must not produce a log line.
    EXPECT_TRUE(engine::Log::Entries().empty());
}

TEST_F(Configuration, TheSettingsFileAndTheEnvironmentSetTheValues) {
    // Times are given in seconds and kept in milliseconds, so 2.5 becomes 2500. The URL keeps its
    // trailing slash, the GUID keeps its upper case, and an unknown key does not disturb the
    // others.
    WriteSettings(R"({"serviceUrl": "https://10.0.0.7:9000/content/",
                      "levelTagId": "11111111-2222-4333-8444-555555555555",
                      "levelInfoTagId": "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE",
                      "requestTimeoutSeconds": 2.5, "connectTimeoutSeconds": 1, "unknown": true})");
    ContentServiceConfig config = LoadContentServiceConfig();
    EXPECT_EQ(config.serviceUrl, "https://10.0.0.7:9000/content/");
    EXPECT_EQ(config.tags.level, "11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(config.tags.levelInfo, "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
    EXPECT_EQ(config.requestTimeoutMs, 2500);
    EXPECT_EQ(config.connectTimeoutMs, 1000);

    // The environment wins over the file, but just for the URL.
    setenv(std::string(kContentUrlVariable).c_str(), "http://[::1]:7000", 1);
    config = LoadContentServiceConfig();
    EXPECT_EQ(config.serviceUrl, "http://[::1]:7000");
    EXPECT_EQ(config.tags.level, "11111111-2222-4333-8444-555555555555");  // the rest still from the file
}

TEST_F(Configuration, AnUnusableValueIsLoggedAndKeepsItsDefault) {
    struct Case {
        std::string settings;
        std::string fragment;  // of the logged error
    };
    // Each entry spoils one thing. The levelInfoTagId has eleven digits in its last group instead
    // of twelve, a timeout of 0 is refused although it is a number, and the text "10" is not
    // converted to one.
    const std::vector<Case> cases = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"serviceUrl": "http://content.example.com"})",
         "serviceUrl must name the service by an IP address"},
        {R"({"serviceUrl": 8080})", "serviceUrl is not a text"},
        {R"({"serviceUrl": "http://10.0.0.7:9000"})",
         "serviceUrl uses http:// to 10.0.0.7, which is not this machine"},
        {R"({"levelTagId": "level"})", "levelTagId is not a GUID"},
        {R"({"levelInfoTagId": "d0b7f41b-8a46-438a-bc9c-c2a7358780e"})", "levelInfoTagId is not a GUID"},
        {R"({"requestTimeoutSeconds": 0})", "requestTimeoutSeconds is not a number"},
        {R"({"connectTimeoutSeconds": "10"})", "connectTimeoutSeconds is not a number"},
    };
    // Comparing with a default-constructed config instead of literals keeps this test valid when a
    // default changes.
    const ContentServiceConfig defaults;
    for (const Case& c : cases) {
        // Without this, a message logged for an earlier case could satisfy the check of a later
        // one.
        engine::Log::ClearEntries();
        WriteSettings(c.settings);
        const ContentServiceConfig config = LoadContentServiceConfig();
        EXPECT_EQ(config.serviceUrl, defaults.serviceUrl) << c.settings;
        EXPECT_EQ(config.tags, defaults.tags) << c.settings;
        EXPECT_EQ(config.requestTimeoutMs, defaults.requestTimeoutMs) << c.settings;
        EXPECT_EQ(config.connectTimeoutMs, defaults.connectTimeoutMs) << c.settings;
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, c.fragment)) << c.settings;
    }

    // With the file gone, the environment is the sole source left. Its value lacks the scheme, so
    // the default stays, and the error has to name the variable rather than a settings key.
    std::remove((engine::paths::PersistentDataPath() + std::string(kContentSettingsFileName)).c_str());
    setenv(std::string(kContentUrlVariable).c_str(), "127.0.0.1:8080", 1);
    EXPECT_EQ(LoadContentServiceConfig().serviceUrl, defaults.serviceUrl);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "VANTORRA_CONTENT_URL"));
}

TEST(ServiceUrl, OnlyHttpToAnIpAddressIsUsable) {
    // An empty result means usable; otherwise the text says what is wrong. IPv6 addresses need
    // brackets, which keep their colons apart from the one before the port.
    for (const char* good : {"http://127.0.0.1:8080", "https://10.0.0.1", "http://[::1]:9000/base/",
                             "https://192.168.1.20/", "https://[2001:db8::7]:8443"})
        EXPECT_EQ(ServiceUrlProblem(good), "") << good;
    // Near misses of each part: an address of three numbers, ports 0 and 70000 (the highest is
    // 65535), an empty port, a letter o in the port, and brackets left open or followed by text.
    for (const char* bad :
         {"", "ftp://1.2.3.4", "127.0.0.1:8080", "http://localhost:8080", "http://example.com",
          "http://1.2.3", "http://1.2.3.4:0", "http://1.2.3.4:70000", "http://1.2.3.4:", "http://1.2.3.4:8o",
          "http://user:pw@1.2.3.4", "http://1.2.3.4/?q=1", "http://1.2.3.4/#top", "http://[::1",
          "http://[::1]x", "http://1.2.3.4/a b"})
        EXPECT_NE(ServiceUrlProblem(bad), "") << bad;
}

// The web page's client (the browser's fetch) resolves host names itself; the rules of the
// scheme, the port and plain http:// only to this machine stay.
TEST(ServiceUrl, AHostNameIsUsableWhereTheClientResolvesIt) {
    struct Case {
        const char* url;
        bool usable;
    };
    const Case cases[] = {
        {"https://content.example.com", true},   {"https://content.example.com:8443/base/", true},
        {"http://localhost:8123/content", true}, {"http://127.0.0.1:8123/content", true},
        {"http://content.example.com", false},   {"https://bad..name", false},
        {"https://-a.example", false},           {"https://.example.com", false},
        {"https://exa_mple.com", false},         {"https://example.com:0", false},
        {"https://user@example.com", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServiceUrlProblem(c.url, true).empty(), c.usable)
            << c.url << ": " << ServiceUrlProblem(c.url, true);
        // The one IP address in the table is skipped because it is usable in both modes. The other
        // URLs must be refused once host names are not admitted, including those marked usable
        // above.
        if (std::string_view(c.url).find("127.0.0.1") == std::string_view::npos) {
            EXPECT_NE(ServiceUrlProblem(c.url, false), "")
                << c.url;  // the desktop's client: IP addresses only
        }
    }
}

// The session token travels with every call: plain http:// only to this machine.
TEST(ServiceUrl, PlainHttpOnlyToALoopbackAddress) {
    struct Case {
        const char* url;
        bool usable;
    };
    for (const Case c :
         {Case{"http://127.0.0.1:8080", true}, Case{"http://127.9.8.7/", true},
          Case{"http://[::1]:9000", true}, Case{"http://[::ffff:127.0.0.1]:9000", true},
          Case{"https://10.0.0.1", true}, Case{"https://[fd00::1]", true}, Case{"http://10.0.0.1", false},
          Case{"http://192.168.1.20:8080/base", false}, Case{"http://128.0.0.1", false},
          Case{"http://0.0.0.0:8080", false}, Case{"http://[fd00::1]:9000", false},
          Case{"http://[::ffff:10.0.0.1]", false}, Case{"http://[::]", false}}) {
        const std::string problem = ServiceUrlProblem(c.url);
        if (c.usable) {
            EXPECT_EQ(problem, "") << c.url;
        } else {
            // The message must give both the reason and the way out, since it is what the player
            // or developer gets to read.
            EXPECT_NE(problem.find("uses http:// to "), std::string::npos) << c.url << ": " << problem;
            EXPECT_NE(problem.find("use https://"), std::string::npos) << c.url << ": " << problem;
        }
    }
}

TEST(TagIds, AreGuidTexts) {
    EXPECT_TRUE(IsGuidText(protocol::kDefaultLevelTagId));
    EXPECT_TRUE(IsGuidText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
    // In order: empty, one digit short (35 characters), one too many (37), an underscore in place
    // of a hyphen, and a g, which is no hexadecimal digit.
    for (const char* bad :
         {"", "716fff19-7c91-4aef-af20-4509807a5e4", "716fff19-7c91-4aef-af20-4509807a5e4fa",
          "716fff19_7c91-4aef-af20-4509807a5e4f", "716fff19-7c91-4aef-af20-4509807a5e4g"})
        EXPECT_FALSE(IsGuidText(bad)) << bad;
}

TEST_F(Configuration, TheSessionFileIsPrivateAndKeepsOneTokenPerService) {
    const SessionStore sessions;
    EXPECT_EQ(sessions.path(), engine::paths::PersistentDataPath() + "content_session.json");
    EXPECT_FALSE(sessions.Load("http://127.0.0.1:8080").has_value());

    sessions.Save("http://127.0.0.1:8080", "first-token");
    sessions.Save("http://10.0.0.2:8080", "second-token");
    // Saving again under the same URL replaces that token and leaves the other service's entry
    // alone.
    sessions.Save("http://127.0.0.1:8080", "renewed-token");
    EXPECT_EQ(sessions.Load("http://127.0.0.1:8080"), "renewed-token");
    EXPECT_EQ(sessions.Load("http://10.0.0.2:8080"), "second-token");
    struct stat status {};
    ASSERT_EQ(stat(sessions.path().c_str(), &status), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A file someone made readable by others is narrowed again when read.
    chmod(sessions.path().c_str(), 0644);
    EXPECT_EQ(sessions.Load("http://10.0.0.2:8080"), "second-token");
    ASSERT_EQ(stat(sessions.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data_.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(Configuration, AnUnreadableSessionFileKeepsNoSession) {
    const SessionStore sessions;
    // In order: no JSON, sessions as an array, a number as token, and a token with a line break.
    // The raw literal holds \r\n as JSON escapes, which become real control characters once
    // parsed; in a header line they would start a new header.
    for (const char* text :
         {"garbage", R"({"sessions": []})", R"({"sessions": {"http://127.0.0.1:8080": 5}})",
          R"({"sessions": {"http://127.0.0.1:8080": "token with spaces\r\nX-Evil: 1"}})"}) {
        std::ofstream(sessions.path()) << text;
        EXPECT_FALSE(sessions.Load("http://127.0.0.1:8080").has_value()) << text;
    }
    sessions.Save("http://127.0.0.1:8080", "fresh");  // replaces the unreadable file
    EXPECT_EQ(sessions.Load("http://127.0.0.1:8080"), "fresh");
}

// A damaged session file keeps the sessions that can still be read (the player stays the same on
// those services) and is set aside, renamed with its bytes untouched, with a log line.
TEST_F(Configuration, ADamagedSessionFileKeepsWhatCanBeReadAndIsSetAside) {
    const std::string local = "http://127.0.0.1:8080";
    const std::string other = "https://10.0.0.2:8443";
    struct Case {
        std::string text;
        bool localKept;
        bool otherKept;
        std::string problem;  // in the log line
    };
    // What survives depends on where the damage lies. In the first case the text ends inside the
    // second token, so the complete first entry is kept; in the fourth both entries are complete
    // before the trailing text. The invalid UTF-8 bytes are joined on separately because a raw
    // literal does not interpret \xff.
    const std::vector<Case> cases = {
        {R"({"sessions": {"http://127.0.0.1:8080": "local-token", "https://10.0.0.2:8443": "oth)", true,
         false, "stops being JSON"},
        {R"({"sessions": {"http://127.0.0.1:8080": 5, "https://10.0.0.2:8443": "other-token"}})", false, true,
         "not a token"},
        {R"({"sessions": {"http://127.0.0.1:8080": "bad token\r\nX: 1", "https://10.0.0.2:8443": "other-token"}})",
         false, true, "a token of a form"},
        {R"({"sessions": {"http://127.0.0.1:8080": "local-token", "https://10.0.0.2:8443": "other-token"}} trailing)",
         true, true, "stops being JSON"},
        {std::string(R"({"sessions": {"http://127.0.0.1:8080": "local-token", "https://10.0.0.2:8443": ")") +
             "\xff\xfe\"}}",
         true, false, "stops being JSON"},
        {"garbage", false, false, "stops being JSON"},
        {"", false, false, "stops being JSON"},
        {R"([{"sessions": {}}])", false, false, "not a JSON object"},
        {R"({"sessions": ["local-token"]})", false, false, "sessions are not an object"},
        {R"({"tokens": {"http://127.0.0.1:8080": "local-token"}})", false, false, "no sessions object"},
    };
    const SessionStore sessions;
    const std::filesystem::path aside = sessions.path() + ".unreadable";
    for (const Case& c : cases) {
        // With the name free again, this case's file gets the plain ".unreadable" name rather than
        // a numbered one. Clearing the log makes the count below refer to this case alone.
        std::filesystem::remove(aside);
        engine::Log::ClearEntries();
        // Binary mode, as the file set aside is compared byte for byte with this text.
        std::ofstream(sessions.path(), std::ios::binary) << c.text;

        // This first Load does the repair: it keeps what it can read, sets the file aside and
        // logs. The Load of the other service further down must find nothing left to repair, so
        // the count stays at 1.
        EXPECT_EQ(sessions.Load(local).has_value(), c.localKept) << c.text;
        ASSERT_TRUE(std::filesystem::exists(aside)) << c.text;
        EXPECT_EQ(ReadFile(aside), c.text);
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "set aside as " + aside.string()))
            << c.text;
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, c.problem)) << c.text;
        EXPECT_EQ(sessions.Load(other).has_value(), c.otherKept) << c.text;
        EXPECT_EQ(engine::Log::Count("set aside"), 1u) << c.text;  // the file written back reads whole

        sessions.Save("http://[::1]:9000", "new-token");  // a new session keeps the ones read
        EXPECT_EQ(sessions.Load(local).has_value(), c.localKept) << c.text;
        EXPECT_EQ(sessions.Load(other).has_value(), c.otherKept) << c.text;
        EXPECT_EQ(sessions.Load("http://[::1]:9000"), "new-token") << c.text;
        // A kept token must also be the right one. Where none was kept, value_or makes the check
        // pass, since the absence has been tested above.
        EXPECT_EQ(sessions.Load(local).value_or("local-token"), "local-token") << c.text;
        EXPECT_EQ(sessions.Load(other).value_or("other-token"), "other-token") << c.text;
        std::filesystem::remove(sessions.path());
    }

    // A file set aside earlier is never replaced: the next one takes a name of its own.
    std::filesystem::remove(aside);
    std::ofstream(sessions.path()) << "first damage";
    EXPECT_FALSE(sessions.Load(local).has_value());
    std::ofstream(sessions.path()) << "second damage";
    // The save has to read the existing file first to keep its other sessions, and so it notices
    // the damage before writing.
    sessions.Save(local, "local-token");  // also a save sets a damaged file aside
    EXPECT_EQ(ReadFile(aside), "first damage");
    EXPECT_EQ(ReadFile(aside.string() + ".2"), "second damage");
    EXPECT_EQ(sessions.Load(local), "local-token");

    // A session file that cannot be read at all (here: a folder in its place) is set aside too.
    std::filesystem::remove(sessions.path());
    // A rename moves a folder as well as a file, so the same path handles both and the name is
    // free for the next save.
    std::filesystem::create_directory(sessions.path());
    EXPECT_FALSE(sessions.Load(local).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(aside.string() + ".3"));
    sessions.Save(local, "local-token");
    EXPECT_EQ(sessions.Load(local), "local-token");
}

}  // namespace
}  // namespace vantorra::online::testing
