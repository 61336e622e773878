// The level store: folders, paths, names, listing, reading and writing, keys.

#include "levels/level_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "levels/level_file.h"
#include "levels/loaded_level.h"
#include "levels_test_support.h"

namespace vantorra {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// The store's folder strings end in a slash and DataDir() does not, so expected paths put a slash
// between the two, while tests add a file name straight to a folder. Tests that write files call
// EnsureFolder first.
class LevelStoreTest : public testing::FileTest {
   protected:
    std::string DataDir() const { return data.path().string(); }
};

TEST_F(LevelStoreTest, FoldersLieInThePersistentDataFolder) {
    EXPECT_EQ(LevelStore::SaveFolder(), DataDir() + "/SavedLevels/");
    EXPECT_EQ(LevelStore::ImportFolder(), DataDir() + "/ImportedLevels/");
    EXPECT_EQ(LevelStore::InfoSaveFolder(), DataDir() + "/SavedLevelInfo/");
    std::string nested = LevelStore::ImportFolder() + "a/b/";
    LevelStore::EnsureFolder(nested);
    LevelStore::EnsureFolder(nested);  // an existing folder is fine
    EXPECT_TRUE(fs::is_directory(nested));
}

TEST_F(LevelStoreTest, SavingTowerGivesTowerJsonAndKeysWithItsTextLength) {
    LevelStore::EnsureFolder(LevelStore::SaveFolder());
    LevelData level = testing::MakeFullLevel();
    std::string path = LevelStore::LevelFilePath(LevelStore::SaveFolder(), level.name);
    EXPECT_EQ(path, DataDir() + "/SavedLevels/Tower.json");
    std::string text = WriteLevelJson(level);
    LevelStore::WriteLevelText(path, text);

    std::string back = LevelStore::ReadLevelText(path);
    EXPECT_EQ(back, text);
    std::string length = std::to_string(text.size());  // plain ASCII: one unit per byte
    EXPECT_EQ(LevelStore::ProgressKey("Tower", back), "LvlProgressTower" + length);
    EXPECT_EQ(LevelStore::AttemptsKey("Tower", back), "LvlAttemptsTower" + length);

    // Saved again with a longer comment: the text length and so the keys change.
    level.comment += "!";
    // The write replaces the whole file. The added "!" is one ASCII character, so the text grows
    // by exactly one unit and the key ends in text.size() + 1. Progress kept under the old key is
    // not found under the new one.
    LevelStore::WriteLevelText(path, WriteLevelJson(level));
    EXPECT_EQ(LevelStore::ProgressKey("Tower", LevelStore::ReadLevelText(path)),
              "LvlProgressTower" + std::to_string(text.size() + 1));
}

// Worked example for the mixed text below: the two braces and two quotes give 4 units, "é" gives 1
// and the emoji 2, which makes the 7 at the end of the key, although the text has 10 bytes.
TEST(LevelKeys, CountUtf16UnitsWithoutAByteOrderMark) {
    EXPECT_EQ(LevelStore::ProgressKey("Tower", std::string(5321, 'x')), "LvlProgressTower5321");
    // "é" is two bytes but one unit; the emoji four bytes but two units.
    EXPECT_EQ(LevelStore::AttemptsKey("Tower", "{\"\xC3\xA9\xF0\x9F\x8F\xB0\"}"), "LvlAttemptsTower7");
    EXPECT_EQ(LevelStore::TextLength("\xEF\xBB\xBF{}"), 2u);
    // Only the text is counted; the name goes into the key byte for byte. The expected literal is
    // split because a "2" straight after \xA9 would be read as part of the hex escape.
    EXPECT_EQ(LevelStore::ProgressKey("Caf\xC3\xA9", "{}"),
              "LvlProgressCaf\xC3\xA9"
              "2");
    // Built-in levels have keys without a length, since these functions are given no text to
    // measure.
    EXPECT_EQ(LevelStore::BuiltInProgressKey("Level 1"), "LvlProgressLevel 1");
    EXPECT_EQ(LevelStore::BuiltInAttemptsKey("Level 1"), "LvlAttemptsLevel 1");
}

TEST_F(LevelStoreTest, ReadingDropsAByteOrderMarkAndTheKeysIgnoreIt) {
    LevelStore::EnsureFolder(LevelStore::ImportFolder());
    std::string path = LevelStore::ImportFolder() + "Bom.json";
    WriteFile(path, "\xEF\xBB\xBF{\"name\": \"Bom\"}");
    std::string text = LevelStore::ReadLevelText(path);
    EXPECT_EQ(text, "{\"name\": \"Bom\"}");
    EXPECT_EQ(ReadLevelJson(text).name, "Bom");
    // The 15 units are the 14 characters up to the closing quote of "Bom" plus the final brace; a
    // counted mark would make the number larger.
    EXPECT_EQ(LevelStore::ProgressKey("Bom", text), "LvlProgressBom15");
}

TEST_F(LevelStoreTest, ListsOnlyJsonFilesDirectlyInTheFolder) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    WriteFile(folder + "Tower.json", "{}");
    WriteFile(folder + "Castle.json", "{}");
    WriteFile(folder + "notes.txt", "x");
    // This is the name WriteLevelText uses for its temporary file, so one left behind must not
    // show up as a level. The next entries cover an extension in capitals, a folder with a
    // matching name and a file one folder deeper.
    WriteFile(folder + "Tower.json.tmp", "x");
    WriteFile(folder + "old.JSON", "x");
    fs::create_directories(folder + "Folder.json");
    fs::create_directories(folder + "sub");
    WriteFile(folder + "sub/Inner.json", "{}");
    std::vector<std::string> paths = LevelStore::ListLevelFiles(folder);
    // A directory is listed in no particular order, so the paths are sorted before they are
    // compared.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "Castle.json", folder + "Tower.json"}));
    // A missing folder is an error and not an empty list, so callers need EnsureFolder before they
    // list.
    EXPECT_THROW(LevelStore::ListLevelFiles(folder + "missing/"), LevelFileError);
}

TEST_F(LevelStoreTest, AFailedWriteKeepsThePreviousFile) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    std::string path = folder + "Tower.json";
    LevelStore::WriteLevelText(path, "old text");
    // A folder in the way of the temporary file makes the write fail, whoever runs the test.
    fs::create_directories(path + ".tmp");
    // The new text goes to the path with ".tmp" added before it takes the place of the real file.
    // With a folder in that spot the write fails early and the old text is still there.
    EXPECT_THROW(LevelStore::WriteLevelText(path, "new text"), LevelFileError);
    EXPECT_EQ(ReadFile(path), "old text");
    // The blocking folder has to go, or the last write of this test would fail as well.
    fs::remove(path + ".tmp");
    // The folder missing altogether.
    EXPECT_THROW(LevelStore::WriteLevelText(folder + "nowhere/Tower.json", "x"), LevelFileError);
    LevelStore::WriteLevelText(path, "new text");
    EXPECT_EQ(ReadFile(path), "new text");
    EXPECT_EQ(LevelStore::ListLevelFiles(folder), std::vector<std::string>{path});
}

TEST_F(LevelStoreTest, DeleteRemovesAnExistingFileAndIgnoresAMissingOne) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    WriteFile(folder + "Tower.json", "{}");
    LevelStore::DeleteLevel(folder, "Tower");
    EXPECT_FALSE(fs::exists(folder + "Tower.json"));
    EXPECT_NO_THROW(LevelStore::DeleteLevel(folder, "Tower"));
    // A folder that bears a level file's name must be refused explicitly: the standard remove
    // function would delete an empty folder without complaint.
    fs::create_directories(folder + "Dir.json");
    EXPECT_THROW(LevelStore::DeleteLevel(folder, "Dir"), LevelFileError);
    EXPECT_TRUE(fs::is_directory(folder + "Dir.json"));
    EXPECT_THROW(LevelStore::ReadLevelText(folder + "Tower.json"), LevelFileError);
}

TEST_F(LevelStoreTest, InvalidNamesAreRefusedBeforeAnyFileIsTouched) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    WriteFile(folder + "victim.json", "{}");
    // Seen from the save folder, "../victim" leads to this file, so a delete that accepted the
    // name would remove it. The victim inside the save folder stands for names that stay within
    // it.
    WriteFile(DataDir() + "/victim.json", "{}");
    // The last name holds a zero byte. It needs the explicit length 3, because without it the
    // string would end after "a" and be a valid name.
    const std::string invalid[] = {"",    ".",          "..",     "../victim",
                                   "a/b", "..\\victim", "sub\\x", std::string("a\0b", 3)};
    for (const std::string& name : invalid) {
        EXPECT_FALSE(LevelStore::IsValidLevelName(name)) << name;
        EXPECT_THROW(LevelStore::LevelFilePath(folder, name), LevelFileError) << name;
        EXPECT_THROW(LevelStore::DeleteLevel(folder, name), LevelFileError) << name;
        // The key functions apply the same name rule as the paths, even though they open no file.
        EXPECT_THROW(LevelStore::ProgressKey(name, "{}"), LevelFileError) << name;
        EXPECT_THROW(LevelStore::AttemptsKey(name, "{}"), LevelFileError) << name;
    }
    EXPECT_TRUE(fs::exists(folder + "victim.json"));
    EXPECT_TRUE(fs::exists(DataDir() + "/victim.json"));
    // Dots are refused only when they are the whole name "." or "..". Three dots, dots inside a
    // name, a leading dot, spaces and non-ASCII letters are all accepted.
    for (const char* name : {"Tower", "...", "a..b", ".hidden", "Level 1", "T\xC3\xBCrme"})
        EXPECT_TRUE(LevelStore::IsValidLevelName(name)) << name;
}

// A file's record names the level; a file named otherwise is opened under the record's name.
TEST_F(LevelStoreTest, AFileIsKnownByTheNameInsideIt) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    LevelData castle;
    castle.name = "Castle";
    WriteFile(folder + "Tower.json", WriteLevelJson(castle));
    std::vector<std::string> paths = LevelStore::ListLevelFiles(folder);
    ASSERT_EQ(paths.size(), 1u);
    // The file must be read through its listed path. A path built from the record's name "Castle"
    // points to Castle.json, which does not exist, so the next read throws.
    EXPECT_EQ(ReadLevelJson(LevelStore::ReadLevelText(paths[0])).name, "Castle");
    EXPECT_THROW(LevelStore::ReadLevelText(LevelStore::LevelFilePath(folder, "Castle")), LevelFileError);
}

// A loaded level is one read of its file: the text the keys are formed from and its record.
TEST_F(LevelStoreTest, ALoadedLevelIsOneReadOfTheTextAndItsRecord) {
    std::string folder = LevelStore::SaveFolder();
    LevelStore::EnsureFolder(folder);
    const LevelData tower = testing::MakeFullLevel();
    const std::string text = WriteLevelJson(tower);
    WriteFile(folder + "Tower.json", "\xEF\xBB\xBF" + text);
    // The read counter may already have moved in earlier tests of the same process, so only the
    // difference counts.
    const uint64_t before = LevelStore::LevelTextReads();
    const LoadedLevel loaded = LoadedLevel::Read(folder + "Tower.json");
    EXPECT_EQ(LevelStore::LevelTextReads() - before, 1u);
    EXPECT_EQ(loaded.text, text) << "the byte-order mark is dropped";
    EXPECT_TRUE(loaded.record == tower);

    // This is well-formed JSON whose name has the wrong type. It must give the same exception type
    // as a missing file, so callers need only one handler.
    WriteFile(folder + "Broken.json", "{\"name\": 5}");
    for (const char* name : {"Missing.json", "Broken.json"})
        EXPECT_THROW(LoadedLevel::Read(folder + name), LevelFileError) << name;
}

}  // namespace
}  // namespace vantorra
