// Stored preferences: types, exact floats across restarts, when the file is written, damage.
#include "engine/prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "engine/log.h"
#include "engine/world.h"
#include "test_support/files.h"
#include "test_support/temp_data_dir.h"

namespace {

using engine::PlayerPrefs;
namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

// "f123": a key per value (built by appending; GCC 12 misreports `"f" + std::to_string(v)`).
std::string KeyFor(char prefix, long long value) {
    std::string key(1, prefix);
    key += std::to_string(value);
    return key;
}

class Prefs : public ::testing::Test {
   protected:
    void SetUp() override { engine::Log::ClearEntries(); }
    // A restart: what was not written is lost, the file is read again.
    static void Restart() { PlayerPrefs::ResetForTests(); }
    test_support::TempDataDir dir;
};

TEST_F(Prefs, UnwrittenKeysReadZeroAndEachKeyHoldsOneType) {
    EXPECT_EQ(PlayerPrefs::GetInt("musicMem"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("highScore"), 0.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("musicMem"));
    EXPECT_EQ(PlayerPrefs::GetInt("musicMem", 5), 5);

    engine::Log::SetStderrEnabled(false);
    PlayerPrefs::SetInt("musicMem", 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("musicMem"));
    EXPECT_EQ(PlayerPrefs::GetInt("musicMem"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("musicMem"), 0.0f);  // read as the other type: the default
    PlayerPrefs::SetFloat("musicMem", 2.5f);             // writing as the other type replaces it
    EXPECT_EQ(PlayerPrefs::GetInt("musicMem"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("musicMem"), 2.5f);
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "'musicMem'"));

    PlayerPrefs::DeleteKey("musicMem");
    EXPECT_FALSE(PlayerPrefs::HasKey("musicMem"));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

TEST_F(Prefs, EveryValueSurvivesARestartBitExactly) {
    const uint32_t floatBits[] = {
        0x00000000u,  // +0
        0x80000000u,  // -0
        0x00000001u,  // smallest denormal
        0x807FFFFFu,  // largest negative denormal
        0x00800000u,  // smallest normal
        0x3F800000u,  // 1
        0x3DCCCCCDu,  // 0.1f
        0x7F7FFFFFu,  // largest finite
        0xFF800000u,  // -infinity
        0x7FC00001u,  // a quiet NaN with a payload
        0xFFBFFFFFu,  // a signalling-looking NaN
    };
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (uint32_t bits : floatBits) PlayerPrefs::SetFloat(KeyFor('f', bits), std::bit_cast<float>(bits));
    for (int v : ints) PlayerPrefs::SetInt(KeyFor('i', v), v);
    // Keys with spaces, percent signs, line breaks and non-ASCII bytes.
    const std::string oddKeys[] = {"",          "two words",   "100%",          "line\nbreak",
                                   "tab\there", "Caf\xC3\xA9", "end 3 00000000"};
    for (size_t i = 0; i < std::size(oddKeys); ++i) PlayerPrefs::SetInt(oddKeys[i], static_cast<int>(i) + 10);
    ASSERT_TRUE(PlayerPrefs::Save());

    Restart();
    for (uint32_t bits : floatBits)
        EXPECT_EQ(std::bit_cast<uint32_t>(PlayerPrefs::GetFloat(KeyFor('f', bits))), bits)
            << std::hex << bits;
    for (int v : ints) EXPECT_EQ(PlayerPrefs::GetInt(KeyFor('i', v)), v);
    for (size_t i = 0; i < std::size(oddKeys); ++i)
        EXPECT_EQ(PlayerPrefs::GetInt(oddKeys[i]), static_cast<int>(i) + 10) << i;
    EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "preferences"));
}

TEST_F(Prefs, ChangesAreWrittenAboutOncePerSecondAtSceneChangesAndAtExit) {
    engine::SceneManager::Register("PrefsTest.Empty", [] {});
    const std::string file = dir.File("preferences.txt");
    auto stored = [&](const char* key) {
        // What a restart would see, without disturbing the running store.
        std::string text = ReadFile(file);
        return text.find(std::string(" ") + key + "\n") != std::string::npos;
    };
    {
        engine::World world;
        PlayerPrefs::SetInt("first", 1);
        world.Step(0.1);
        EXPECT_TRUE(stored("first"));  // the first change after a quiet second goes out at once
        // A key written every frame reaches the file about once a second, not every frame.
        int writes = 0;
        std::string last = ReadFile(file);
        for (int frame = 0; frame < 300; ++frame) {  // 5 s at 60 fps
            PlayerPrefs::SetFloat("perFrame", static_cast<float>(frame));
            world.Step(1.0 / 60.0);
            if (std::string now = ReadFile(file); now != last) {
                ++writes;
                last = now;
            }
        }
        EXPECT_GE(writes, 4);
        EXPECT_LE(writes, 6);

        PlayerPrefs::SetInt("beforeScene", 1);
        world.LoadSceneNow("PrefsTest.Empty");
        EXPECT_TRUE(stored("beforeScene"));

        PlayerPrefs::SetInt("atExit", 1);
        EXPECT_FALSE(stored("atExit"));
    }
    EXPECT_TRUE(stored("atExit"));
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetFloat("perFrame"), 299.0f);
}

TEST_F(Prefs, AnUnsavedChangeIsLostInACrashButTheFileStaysIntact) {
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("lost", 1);
    // A write cut short by a crash leaves only the temporary file behind.
    WriteFile(dir.File("preferences.txt.tmp"), "vantorra-preferences 1\ni 5 ha");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
    EXPECT_FALSE(fs::exists(dir.File("preferences.txt.tmp")));
}

struct Damage {
    const char* name;
    std::string (*apply)(const std::string& good);
};

class DamagedFile : public Prefs, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsLoggedTreatedAsEmptyAndKeptAside) {
    PlayerPrefs::SetInt("Level1Progress", 42);
    PlayerPrefs::SetFloat("PlayerRed", 0.25f);
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string file = PlayerPrefs::FilePath();
    const std::string damaged = GetParam().apply(ReadFile(file));
    WriteFile(file, damaged);
    // An older damaged copy is never overwritten.
    WriteFile(file + ".corrupt", "older");

    Restart();
    engine::Log::SetStderrEnabled(false);
    EXPECT_EQ(PlayerPrefs::GetInt("Level1Progress"), 0);
    engine::Log::SetStderrEnabled(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("PlayerRed"));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "is damaged"));
    EXPECT_EQ(ReadFile(file + ".corrupt"), "older");
    EXPECT_EQ(ReadFile(file + ".corrupt.1"), damaged);
    EXPECT_FALSE(fs::exists(file));

    // The game goes on with fresh preferences.
    PlayerPrefs::SetInt("FirstTime", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("FirstTime"), 1);
    EXPECT_EQ(ReadFile(file + ".corrupt.1"), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, DamagedFile,
    ::testing::Values(
        Damage{"Truncated", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        Damage{"CutBeforeLastNewline", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
        Damage{"Empty", [](const std::string&) { return std::string(); }},
        Damage{"FlippedDigit",
               [](const std::string& g) {
                   std::string d = g;
                   d[d.find("42")] = '7';
                   return d;
               }},
        Damage{"Garbage", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0", 10); }},
        Damage{"EntryRemoved",
               [](const std::string& g) {
                   // The first entry dropped: the checksum no longer matches.
                   size_t a = g.find('\n') + 1;
                   size_t b = g.find('\n', a) + 1;
                   return g.substr(0, a) + g.substr(b);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Prefs, WorksWithoutAWorldAndSaveFailuresAreReported) {
    ASSERT_EQ(engine::World::CurrentOrNull(), nullptr);
    PlayerPrefs::SetInt("x", 3);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    // A folder in the way of the temporary file makes the write fail: reported, kept pending.
    fs::create_directories(dir.File("preferences.txt.tmp/blocker"));
    PlayerPrefs::SetInt("x", 4);
    engine::Log::SetStderrEnabled(false);
    EXPECT_FALSE(PlayerPrefs::Save());
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "couldn't be saved"));
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    fs::remove_all(dir.File("preferences.txt.tmp"));
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 4);
}

}  // namespace
