/*
 * Drives the desktop file picker without a user, through one pick and one export at a time. The
 * fixture points HOME at a temporary folder, where browsing begins; Enter and Up then move the
 * listing, and ChooseFile, SaveHere or Cancel ends the request. The tests check that the callback
 * gets the outcome and that the picker is busy until then.
 */
#include "browser/desktop_picker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_support/files.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vantorra::browser::DesktopPicker;

// A home folder with a sub-folder, a level file, a text file and hidden entries.
class DesktopPickerTest : public ::testing::Test {
   protected:
    DesktopPickerTest() {
        const char* old = std::getenv("HOME");
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (old) oldHome_ = old;
        setenv("HOME", home.path().c_str(), 1);
        fs::create_directories(home.path() / "Levels");
        fs::create_directories(home.path() / ".cache");
        test_support::WriteFile(home.path() / "a.json", "{}");
        test_support::WriteFile(home.path() / "notes.txt", "x");
        test_support::WriteFile(home.path() / ".hidden.json", "{}");
        test_support::WriteFile(home.path() / "Levels" / "b.json", "{}");
    }
    // An empty oldHome_ counts as HOME not having been set. The body runs before the members are
    // destroyed, so HOME is restored while the temporary folder object still exists.
    ~DesktopPickerTest() override {
        if (oldHome_.empty())
            unsetenv("HOME");
        else
            setenv("HOME", oldHome_.c_str(), 1);
    }
    test_support::TempDir home;
    std::string oldHome_;
};

TEST_F(DesktopPickerTest, APickStartsAtHomeShowsFoldersAndLevelFilesAndReturnsTheChoice) {
    DesktopPicker picker;
    std::optional<std::string> chosen;
    int calls = 0;
    picker.PickFile({picker.FileTypeForExtension("json")}, [&](std::optional<std::string> path) {
        chosen = path;
        ++calls;
    });
    EXPECT_TRUE(picker.IsBusy());
    // Both sides are compared in canonical form, since the temporary path may lead through a
    // symbolic link.
    EXPECT_EQ(fs::path(picker.listing().folder), fs::weakly_canonical(home.path()));
    EXPECT_EQ(picker.listing().folders, std::vector<std::string>{"Levels"});
    EXPECT_EQ(picker.listing().files, std::vector<std::string>{"a.json"});
    picker.Enter("Levels");
    EXPECT_EQ(picker.listing().files, std::vector<std::string>{"b.json"});
    picker.Up();
    picker.Enter("Missing");  // a folder that cannot be read: its error, and a way back up
    EXPECT_FALSE(picker.listing().error.empty());
    EXPECT_TRUE(picker.listing().files.empty());
    // Up from the unreadable folder leads back to home, from where Levels can be entered again.
    picker.Up();
    picker.Enter("Levels");
    picker.ChooseFile("b.json");
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(fs::path(*chosen), fs::weakly_canonical(home.path() / "Levels" / "b.json"));
    EXPECT_FALSE(picker.IsBusy());
}

TEST_F(DesktopPickerTest, CancelEndsAPickWithoutAPathAndAnExportWithFalse) {
    DesktopPicker picker;
    int picks = 0;
    picker.PickFile({".json"}, [&](std::optional<std::string> path) {
        EXPECT_FALSE(path.has_value());
        ++picks;
    });
    picker.Cancel();
    EXPECT_EQ(picks, 1);
    // Stays empty until the callback runs, which tells "not called" apart from "called with
    // false".
    std::optional<bool> exported;
    picker.ExportFile((home.path() / "a.json").string(), [&](bool ok) { exported = ok; });
    picker.Cancel();
    EXPECT_EQ(exported, false);
    EXPECT_FALSE(picker.IsBusy());
}

TEST_F(DesktopPickerTest, SaveHereCopiesTheFileOrStaysOpenWithTheError) {
    test_support::WriteFile(home.path() / ".cache" / "Tower.json", "level text");
    DesktopPicker picker;
    std::optional<bool> exported;
    picker.ExportFile((home.path() / ".cache" / "Tower.json").string(), [&](bool ok) { exported = ok; });
    picker.Enter("Missing");
    // Saving into a missing folder fails without ending the export: the callback has not run, and
    // the same request succeeds below from Levels.
    picker.SaveHere();
    EXPECT_FALSE(exported.has_value());
    EXPECT_TRUE(picker.IsBusy());
    EXPECT_FALSE(picker.lastError().empty());
    picker.Up();
    picker.Enter("Levels");
    picker.SaveHere();
    EXPECT_EQ(exported, true);
    EXPECT_EQ(test_support::ReadFile(home.path() / "Levels" / "Tower.json"), "level text");
}

}  // namespace
