/*
 * Runs the own-level and imported-level lists against real files and stored preferences. Tests
 * write level files, build a list, advance frames and then read the entries under content, the
 * list's selection and the carrier that takes the choice to the next scene. Progress and attempts
 * are stored under keys made from a level's name and its full text, so WriteLevel's returned text
 * is needed to reach them. Import and export go through a process-wide picker, which FixedPicker
 * replaces so that no dialog waits for a user.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "browser/file_picker.h"
#include "browser/level_lists.h"
#include "browser/level_transfer.h"
#include "engine/paths.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "levels/level_file.h"
#include "levels/level_file_error.h"
#include "levels/level_store.h"
#include "list_fixture.h"
#include "shell/canvas_preserver.h"
#include "test_support/files.h"

namespace browser_test {
namespace {

using vantorra::CustomLvlManager;
using vantorra::ImportedLvlManager;
using vantorra::LevelStore;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) { return LevelStore::ReadLevelText(path); }

// A picker that hands back a fixed path.
class FixedPicker final : public vantorra::browser::FilePicker {
   public:
    // A path stands for a file the user picked, nullopt for a pick that ended without one.
    explicit FixedPicker(std::optional<std::string> path) : path_(std::move(path)) {}
    // Never busy, because both requests below call done before they return.
    bool IsBusy() const override { return false; }
    std::string FileTypeForExtension(const std::string& e) const override { return "type/" + e; }
    void PickFile(const std::vector<std::string>& types,
                  std::function<void(std::optional<std::string>)> done) override {
        askedTypes = types;
        // The callback gets a copy and path_ stays as it was, so repeated imports pick the same
        // file again.
        done(path_);
    }
    void ExportFile(const std::string& path, std::function<void(bool)> done) override {
        exported = path;
        // Reports success without copying anything; a test looks at the file named in exported
        // instead.
        done(true);
    }
    std::vector<std::string> askedTypes;
    std::string exported;

   private:
    std::optional<std::string> path_;
};

class FileListTest : public ListTest {
   protected:
    // The installed picker outlives a single test unless it is removed, so it is dropped here,
    // before the base fixture is torn down.
    ~FileListTest() override { vantorra::browser::FilePicker::Install(nullptr); }
};

TEST_F(FileListTest, OwnLevelsShowTheirRecordProgressAttemptsAndStars) {
    const std::string text = WriteLevel(LevelStore::SaveFolder(), Level("Alpha", 3, "hello"));
    WriteLevel(LevelStore::SaveFolder(), Level("Beta", 7));
    engine::PlayerPrefs::SetFloat(LevelStore::ProgressKey("Alpha", text), 57.5f);
    engine::PlayerPrefs::SetInt(LevelStore::AttemptsKey("Alpha", text), 12);
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    ASSERT_EQ(content->childCount(), 2);
    // The order of the entries is not assumed: whichever index holds Alpha, the other of 0 and 1
    // is Beta.
    const int alpha = Title(0) == "Alpha" ? 0 : 1;
    const int beta = 1 - alpha;
    EXPECT_EQ(Label(alpha, "Comment")->text, "hello");
    // The stored 57.5 is a tie and rounds to the even 58.
    EXPECT_EQ(Label(alpha, "Completion")->text, "58%");
    EXPECT_EQ(Label(alpha, "Attempts")->text, "12");
    EXPECT_EQ(Label(alpha, "Music")->text, "TrackAlpha");
    EXPECT_EQ(Label(beta, "Completion")->text, "0%");
    EXPECT_EQ(Label(beta, "Attempts")->text, "0");
    auto starOn = [&](int child, int i) {
        return content->GetChild(child)->Find("Star" + std::to_string(i))->gameObject()->activeSelf();
    };
    // There are five marks. Alpha's difficulty 3 lights marks 0 to 2, while Beta's 7 lights all
    // five and needs the extra label.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(starOn(alpha, i), i < 3) << i;
        EXPECT_TRUE(starOn(beta, i)) << i;
    }
    // More difficulty than marks: all marks and the number beside them.
    EXPECT_EQ(Label(beta, "MoreStars")->text, "x7");
    EXPECT_TRUE(Label(beta, "MoreStars")->gameObject()->activeSelf());
    EXPECT_FALSE(Label(alpha, "MoreStars")->gameObject()->activeSelf());
    EXPECT_EQ(list->lvlName, Title(0));
    EXPECT_EQ(list->lvlSelectedIndex, 0);
}

TEST_F(FileListTest, TheCarouselSelectsAndScalesTheEntryInsideItsWindow) {
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    WriteLevel(LevelStore::SaveFolder(), Level("Beta"));
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    // Two entries snap at 0 and 1 with windows reaching 0.5 to either side, so 0.9 belongs to
    // entry 1.
    list->SetScrollPos(0.9f);
    Frames(30);
    EXPECT_EQ(list->lvlSelectedIndex, 1);
    EXPECT_EQ(list->lvlName, Title(1));
    EXPECT_GT(ScaleX(1), 0.98f);
    EXPECT_LT(ScaleX(0), 0.82f);
    EXPECT_GT(scrollbar->value(), 0.9f);  // snapping toward 1
    // Exactly between the two: neither window holds it, the selection stays.
    list->SetScrollPos(0.5f);
    Frames(5);
    EXPECT_EQ(list->lvlSelectedIndex, 1);
    EXPECT_EQ(list->lvlName, Title(1));
}

// With one entry the snap position is NaN and no window ever holds the scroll value. The entry
// must therefore be selected without the carousel, and its scale must not be touched by it.
TEST_F(FileListTest, ASingleEntryKeepsItsScaleAndStaysSelected) {
    WriteLevel(LevelStore::SaveFolder(), Level("Only"));
    auto* list = MakeList<CustomLvlManager>();
    Frames(20);
    ASSERT_EQ(content->childCount(), 1);
    EXPECT_FLOAT_EQ(ScaleX(0), 1.0f);
    EXPECT_EQ(list->lvlName, "Only");
}

TEST_F(FileListTest, PlayAndPracticeHandTheChoiceOverOnceTheScreenIsCovered) {
    // The scene is registered with an empty builder, so the handover has a scene to name but
    // nothing is built for it.
    engine::SceneManager::Register("CustomLevelScene", [] {});
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    // The argument becomes isPracticeManual; isPracticePlay is set either way.
    list->PracticePlayLvl(true);
    EXPECT_EQ(carrier->fadeStage, 1);
    EXPECT_TRUE(carrier->isPracticePlay);
    EXPECT_TRUE(carrier->isPracticeManual);
    // A normal play after a practice request must clear the practice flag, or the level would
    // start in practice.
    list->PlayLvl();
    EXPECT_FALSE(carrier->isPracticePlay);
    EXPECT_TRUE(list->PlayGame);
    // The test sets stage 2 itself to stand for the covered screen. The next Update then ends
    // PlayGame, fills the carrier and hides the menu.
    carrier->fadeStage = 2;
    list->Update();
    EXPECT_FALSE(list->PlayGame);
    EXPECT_EQ(carrier->levelName, "Alpha");
    EXPECT_EQ(carrier->musicName, "TrackAlpha");
    EXPECT_EQ(carrier->whichBackground, 2);
    EXPECT_FLOAT_EQ(carrier->baseColor.g, 0.4f);
    EXPECT_FALSE(menuCanvas->activeSelf());
}

TEST_F(FileListTest, EditHandsTheSelectedOwnLevelToTheEditor) {
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    list->EditLvl();
    EXPECT_TRUE(carrier->isEditLevel);
    EXPECT_EQ(carrier->levelName, "Alpha");
    EXPECT_EQ(carrier->whichBackground, 2);
    EXPECT_FALSE(list->PlayGame);  // the editor's transition takes over, not the list's fade
}

TEST_F(FileListTest, AnImportedLevelPlaysAsAnImportedLevelWithItsColour) {
    engine::SceneManager::Register("ImportedLevelScene", [] {});
    WriteLevel(LevelStore::ImportFolder(), Level("Gamma"));
    // The level's own background is 2, so starting from 3 shows whether the list overwrites the
    // value.
    carrier->whichBackground = 3;
    auto* list = MakeList<ImportedLvlManager>();
    Frames(1);
    list->PracticePlayLvl(false);
    EXPECT_TRUE(carrier->isPracticePlay);
    EXPECT_FALSE(carrier->isPracticeManual);
    carrier->fadeStage = 2;
    list->Update();
    EXPECT_EQ(carrier->levelName, "Gamma");
    EXPECT_FLOAT_EQ(carrier->baseColor.b, 0.6f);
    EXPECT_EQ(carrier->whichBackground, 3);  // the imported list passes no background
}

// The key depends on name and text, not on the file being present, so importing the same level
// again would find its 3 attempts.
TEST_F(FileListTest, DeleteRemovesTheImportedFileAndKeepsItsKeys) {
    const std::string text = WriteLevel(LevelStore::ImportFolder(), Level("Gamma"));
    engine::PlayerPrefs::SetInt(LevelStore::AttemptsKey("Gamma", text), 3);
    auto* list = MakeList<ImportedLvlManager>();
    Frames(1);
    list->DeleteLvl();
    Frames(1);
    EXPECT_FALSE(fs::exists(LevelStore::ImportFolder() + "Gamma.json"));
    EXPECT_EQ(list->lvlName, "");
    EXPECT_EQ(content->childCount(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStore::AttemptsKey("Gamma", text)), 3);
}

TEST_F(FileListTest, DeletingTheLastOwnLevelClearsTheSelectionAndPlayDoesNothing) {
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    list->DeleteLvl();
    Frames(1);
    EXPECT_FALSE(fs::exists(LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Alpha")));
    EXPECT_TRUE(list->lvlSelectTemplate.empty());
    EXPECT_EQ(content->childCount(), 0);
    EXPECT_EQ(list->lvlName, "");
    // With nothing selected the colour falls back to full red and blue instead of keeping the
    // deleted level's.
    EXPECT_FLOAT_EQ(list->baseColor.r, 1.0f);
    EXPECT_FLOAT_EQ(list->baseColor.b, 1.0f);
    // Both ways to play must stop at the empty selection: the fade stays at stage 0 and PlayGame
    // stays false.
    list->PlayLvl();
    list->PracticePlayLvl(false);
    EXPECT_EQ(carrier->fadeStage, 0);
    EXPECT_FALSE(list->PlayGame);
}

TEST_F(FileListTest, AnEditedLevelShowsNoProgressAndNoAttempts) {
    const std::string text = WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    engine::PlayerPrefs::SetFloat(LevelStore::ProgressKey("Alpha", text), 80.0f);
    engine::PlayerPrefs::SetInt(LevelStore::AttemptsKey("Alpha", text), 4);
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    EXPECT_EQ(Label(0, "Completion")->text, "80%");
    // Same name but different text, hence different keys: the 80% and the 4 attempts remain stored
    // under the old text and are not found for the new one.
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha", 1, "a longer comment now"));
    list->LoadLevels();
    Frames(1);
    // Loading again replaces the entries; a second Alpha here would mean the old ones were kept.
    ASSERT_EQ(content->childCount(), 1);
    EXPECT_EQ(Label(0, "Completion")->text, "0%");
    EXPECT_EQ(Label(0, "Attempts")->text, "0");
}

TEST_F(FileListTest, ACorruptFileIsABrokenEntryAmongTheGoodOnesAndCanBeDeleted) {
    WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    WriteLevel(LevelStore::SaveFolder(), Level("Beta"));
    test_support::WriteFile(LevelStore::SaveFolder() + "Broken.json", "{ not json");
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    ASSERT_EQ(content->childCount(), 3);
    int broken = -1;
    std::vector<std::string> good;
    for (int i = 0; i < 3; ++i) {
        if (content->GetChild(i)->gameObject()->GetComponent<vantorra::LvlSelectTemplate>()->broken)
            broken = i;
        else
            good.push_back(Title(i));
    }
    // Stops the test if no entry is marked broken, since -1 would be used as a child index below.
    ASSERT_GE(broken, 0);
    EXPECT_EQ(Title(broken), "Broken.json");
    // The comment label of a broken entry must say something, as there is no level record to take
    // a comment from.
    EXPECT_FALSE(Label(broken, "Comment")->text.empty());
    std::sort(good.begin(), good.end());
    EXPECT_EQ(good, (std::vector<std::string>{"Alpha", "Beta"}));
    // Selecting it: nothing to play, and Delete removes its file.
    list->SetScrollPos(static_cast<float>(broken) * 0.5f);
    Frames(2);
    EXPECT_EQ(list->lvlSelectedIndex, broken);
    EXPECT_EQ(list->lvlName, "");
    list->PlayLvl();
    EXPECT_EQ(carrier->fadeStage, 0);
    // The selected name is empty here, so deleting has to find the file through the entry and not
    // through lvlName.
    list->DeleteLvl();
    Frames(1);
    EXPECT_FALSE(fs::exists(LevelStore::SaveFolder() + "Broken.json"));
    EXPECT_EQ(content->childCount(), 2);
}

TEST_F(FileListTest, ImportStoresTheFileUnderItsRecordNameOnce) {
    const std::string outside = data.root().path().string() + "/MyLevel.json";
    const std::string text = vantorra::WriteLevelJson(Level("Tower"));
    test_support::WriteFile(outside, text);
    // Stored before the import under the name and text of the outside file. The 30% shown later
    // proves that the text was stored unchanged, since any edit would lead to another key.
    engine::PlayerPrefs::SetFloat(LevelStore::ProgressKey("Tower", text), 30.0f);
    vantorra::browser::FilePicker::Install(std::make_unique<FixedPicker>(outside));
    auto* list = MakeList<ImportedLvlManager>();
    Frames(1);
    list->Import();
    Frames(1);
    // The stored file is named after the record's name, Tower, and not after the picked file,
    // MyLevel.json.
    EXPECT_EQ(ReadAll(LevelStore::ImportFolder() + "Tower.json"), text);
    EXPECT_FALSE(fs::exists(LevelStore::ImportFolder() + "MyLevel.json"));
    ASSERT_EQ(content->childCount(), 1);
    EXPECT_EQ(Title(0), "Tower");
    // Importing the same file again must overwrite Tower.json rather than add a second entry.
    list->Import();
    Frames(1);
    ASSERT_EQ(content->childCount(), 1);
    EXPECT_EQ(Label(0, "Completion")->text, "30%");
    EXPECT_EQ(list->tempPath, outside);
    EXPECT_EQ(list->file, text);
}

// Three different failures end in the same exception type: a name that would lead out of the
// import folder, valid JSON that is an array instead of a level, and a file that does not exist.
TEST_F(FileListTest, ImportRefusesABadNameOrABadFileAndWritesNothing) {
    const std::string folder = data.root().path().string() + "/";
    test_support::WriteFile(folder + "Sneaky.json", vantorra::WriteLevelJson(Level("../Sneaky")));
    test_support::WriteFile(folder + "Junk.json", "[1, 2]");
    for (const char* file : {"Sneaky.json", "Junk.json", "Missing.json"}) {
        EXPECT_THROW(vantorra::browser::ImportLevelFile(folder + file, LevelStore::ImportFolder()),
                     vantorra::LevelFileError)
            << file;
    }
    // The folder may not have been created at all, and is_empty throws on a missing path, so
    // existence is tested first.
    EXPECT_TRUE(!fs::exists(LevelStore::ImportFolder()) || fs::is_empty(LevelStore::ImportFolder()));
    EXPECT_FALSE(fs::exists(data.root().path() / "Sneaky.json.tmp"));
}

TEST_F(FileListTest, ExportCopiesTheLevelIntoTheCacheAndLeavesItsFile) {
    const std::string text = WriteLevel(LevelStore::SaveFolder(), Level("Alpha"));
    auto picker = std::make_unique<FixedPicker>(std::nullopt);
    // Install takes ownership, so this plain pointer is kept to look inside the picker. It is
    // valid as long as that picker stays installed, which here is until the fixture's destructor.
    FixedPicker* seen = picker.get();
    vantorra::browser::FilePicker::Install(std::move(picker));
    auto* list = MakeList<CustomLvlManager>();
    Frames(1);
    list->Export();
    const std::string copy = seen->exported;
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(fs::path(copy).filename(), "Alpha.json");
    // The exported copy must match the stored text exactly, because progress keys are made from
    // it.
    EXPECT_EQ(ReadAll(copy), text);
    EXPECT_EQ(ReadAll(LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Alpha")), text);
    // Nothing selected: a file error, nothing offered.
    seen->exported.clear();
    // Clearing the name directly stands for a list without a selection. The exception has to come
    // before the picker is asked, so exported stays empty.
    list->lvlName.clear();
    EXPECT_THROW(list->Export(), vantorra::LevelFileError);
    EXPECT_TRUE(seen->exported.empty());
}

}  // namespace
}  // namespace browser_test
