// The level selection's three carousels in the real main menu: the built-in levels, the player's
// own levels and the imported ones, each under its tab, drawn by the real renderer for a look.

#include "browser/level_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/menu_scene.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "levels/level_data.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "menu_scene_fixture.h"
#include "shell/canvas_preserver.h"
#include "test_support/files.h"
#include "test_support/gl_fixture.h"
#include "test_support/temp_dir.h"

namespace menu_test {
namespace {

namespace ui = vantorra::content::menu_ui;
using vantorra::LevelStore;

class LevelLists : public test_support::GlFixture<MenuScene, 540, 960> {
   protected:
    static void Own(const std::string& name, int difficulty, const std::string& comment) {
        vantorra::LevelData level;
        level.name = name;
        level.comment = comment;
        level.Difficulty = difficulty;
        level.music = "Pulse";
        LevelStore::EnsureFolder(LevelStore::SaveFolder());
        LevelStore::WriteLevelText(LevelStore::LevelFilePath(LevelStore::SaveFolder(), name),
                                   vantorra::WriteLevelJson(level));
    }
    int Entries(const char* list) const {
        engine::GameObject* content = Object(std::string(list) + "Content");
        return content ? content->transform()->childCount() : -1;
    }
};

TEST_F(LevelLists, EachListShowsItsLevelsUnderItsTab) {
    Own("Skyline", 3, "A climb past the towers");
    Own("Deep Blue", 8, "Harder than it looks");
    test_support::WriteFile(LevelStore::SaveFolder() + "Scrambled.json", "{ \"name\": ");
    Load();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    EXPECT_TRUE(Shown("BuiltInList"));
    EXPECT_FALSE(Shown("CustomList"));
    EXPECT_GE(Entries("BuiltInList"), 1);
    const test_support::Pixels builtIn = GlFixture::Shoot("level_lists_builtin", 30);
    EXPECT_GT(builtIn.Variety(), 10u);

    ASSERT_TRUE(Click("CustomListTab"));
    Seconds(0.5);
    EXPECT_TRUE(Shown("CustomList"));
    EXPECT_FALSE(Shown("BuiltInList"));
    EXPECT_EQ(Entries("CustomList"), 3);  // two levels and one broken entry
    const test_support::Pixels own = GlFixture::Shoot("level_lists_own", 30);
    EXPECT_GT(own.Variety(), 10u);

    ASSERT_TRUE(Click("ImportedListTab"));
    EXPECT_EQ(Entries("ImportedList"), 0);
    // Nothing to play: the buttons are off.
    Seconds(0.1);
    auto* play = Object("ImportedListPlayBtn")->GetComponent<engine::Button>();
    EXPECT_FALSE(play->interactable);
    GlFixture::Shoot("level_lists_imported", 10);
}

TEST_F(LevelLists, PlayingABuiltInLevelLoadsItsSceneAfterTheFade) {
    Load();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    auto* list = Object("BuiltInList")->GetComponent<vantorra::LvlManager>();
    ASSERT_NE(list, nullptr);
    const std::string title = list->lvlName;
    ASSERT_FALSE(title.empty());
    ASSERT_TRUE(Click("BuiltInListPlayBtn"));
    EXPECT_FALSE(carrier->isPracticePlay);
    Seconds(4.0);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), title);
}

// Import through the in-game file picker: it opens in the home folder, a folder row leads into the
// folder, the level file's row imports it, and the list shows it under its record's name.
TEST_F(LevelLists, TheFilePickerImportsALevelFileChosenFromHome) {
    const test_support::TempDir home;
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    vantorra::LevelData level;
    level.name = "Tower";
    std::filesystem::create_directories(home.path() / "Downloads");
    test_support::WriteFile(home.path() / "Downloads" / "MyLevel.json", vantorra::WriteLevelJson(level));
    test_support::WriteFile(home.path() / "Downloads" / "readme.txt", "not a level");

    Load();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    ASSERT_TRUE(Click("ImportedListTab"));
    ASSERT_TRUE(Click("ImportedListImportBtn"));
    EXPECT_TRUE(Shown(ui::kFilePickerPnl));
    ASSERT_TRUE(Click("PickerRow_Downloads"));
    EXPECT_TRUE(Shown("PickerRow_MyLevel.json"));
    EXPECT_EQ(Object("PickerRow_readme.txt"), nullptr);
    GlFixture::Shoot("file_picker", 10);
    ASSERT_TRUE(Click("PickerRow_MyLevel.json"));
    Seconds(0.2);
    EXPECT_FALSE(Shown(ui::kFilePickerPnl));
    EXPECT_TRUE(std::filesystem::exists(LevelStore::ImportFolder() + "Tower.json"));
    EXPECT_EQ(Entries("ImportedList"), 1);
    auto* list = Object("ImportedList")->GetComponent<vantorra::ImportedLvlManager>();
    EXPECT_EQ(list->lvlName, "Tower");
    if (saved.empty())
        unsetenv("HOME");
    else
        setenv("HOME", saved.c_str(), 1);
}

// Export through the in-game file picker: a copy goes to the temporary cache, the picker opens in
// the home folder, Save here writes the level there, and the own level's file stays as it was.
TEST_F(LevelLists, ExportSavesACopyWhereThePlayerChooses) {
    const test_support::TempDir home;
    const char* oldHome = std::getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    Own("Skyline", 2, "A climb");
    const std::string file = LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Skyline");
    const std::string text = test_support::ReadFile(file);

    Load();
    ASSERT_TRUE(Click(ui::kPlayBtn));
    ASSERT_TRUE(Click("CustomListTab"));
    ASSERT_TRUE(Click("CustomListExportBtn"));
    EXPECT_TRUE(Shown(ui::kFilePickerPnl));
    EXPECT_TRUE(Shown("FilePickerSaveBtn"));
    GlFixture::Shoot("file_picker_export", 10);
    ASSERT_TRUE(Click("FilePickerSaveBtn"));
    EXPECT_FALSE(Shown(ui::kFilePickerPnl));
    EXPECT_EQ(test_support::ReadFile(home.path() / "Skyline.json"), text);
    EXPECT_EQ(test_support::ReadFile(file), text);
    if (saved.empty())
        unsetenv("HOME");
    else
        setenv("HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace menu_test
