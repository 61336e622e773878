// Object save files: numbered names, overwriting, the most recent file, records as compact JSON.

#include "levels/save_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "levels_test_support.h"

namespace vantorra {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// The defaulted equality compares all three fields, so a single EXPECT_EQ on a loaded record
// covers the whole round trip.
struct Progress {
    std::string level;
    int32_t attempts = 0;
    float best = 0.0f;

    bool operator==(const Progress&) const = default;

    // The table's order is the order of the keys in the saved text, which the literal JSON in the
    // numbering test relies on. It is static because the returned span only points at it.
    static std::span<const JsonField<Progress>> JsonFields() {
        static const JsonField<Progress> kFields[] = {
            {"level", &Progress::level}, {"attempts", &Progress::attempts}, {"best", &Progress::best}};
        return kFields;
    }
};

class SaveSystemTest : public testing::FileTest {
   protected:
    std::string Folder() const { return data.root().File("assets/Saves/"); }
    // A missing folder counts as no files. Directory iteration has no defined order, hence the
    // sort; "save.txt" comes before "save_2.txt" because '.' sorts below '_'.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        if (!fs::exists(Folder())) return names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Sets the age explicitly, so that the order of files never depends on how finely the file
    // system records time.
    void SetWriteTime(const std::string& name, int secondsAgo) {
        fs::last_write_time(Folder() + name,
                            fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }
};

TEST_F(SaveSystemTest, SavesLieInTheInstalledDataFolder) {
    EXPECT_EQ(SaveSystem::SaveFolder(), Folder());
    // Asking for the path must not create the folder; Init does that.
    EXPECT_FALSE(fs::exists(Folder()));
    SaveSystem::Init();
    EXPECT_TRUE(fs::is_directory(Folder()));
}

TEST_F(SaveSystemTest, RepeatedSavesAreNumberedFromTwo) {
    Progress progress{"Tower", 3, 42.5f};
    SaveSystem::SaveObject(progress);
    SaveSystem::SaveObject(progress);
    SaveSystem::SaveObject(progress);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"save.txt", "save_2.txt", "save_3.txt"}));
    // 42.5 has an exact binary form, so its text can be compared literally.
    EXPECT_EQ(ReadFile(Folder() + "save_3.txt"), R"({"level":"Tower","attempts":3,"best":42.5})");
    EXPECT_EQ(SaveSystem::LoadObject<Progress>("save_2"), progress);
}

TEST_F(SaveSystemTest, OverwriteReplacesOtherwiseTheNextFreeNameIsUsed) {
    SaveSystem::Save("a", "first", false);
    SaveSystem::Save("a", "second", true);
    EXPECT_EQ(FileNames(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(SaveSystem::Load("a"), "second");
    SaveSystem::Save("a", "third", false);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.txt", "a_2.txt"}));
    EXPECT_EQ(SaveSystem::Load("a_2"), "third");
    // A gap is filled: a_2 taken, a_3 free.
    fs::remove(Folder() + "a_2.txt");
    // With a.txt and a_3.txt present and a_2.txt removed, the search must stop at the first free
    // number, 2, rather than go on from the highest.
    SaveSystem::Save("a_3", "x", false);
    SaveSystem::Save("a", "fourth", false);
    EXPECT_EQ(SaveSystem::Load("a_2"), "fourth");
}

TEST_F(SaveSystemTest, MissingFilesReadAsNoValue) {
    EXPECT_EQ(SaveSystem::Load("none"), std::nullopt);
    EXPECT_EQ(SaveSystem::LoadObject<Progress>("none"), std::nullopt);
    EXPECT_EQ(SaveSystem::LoadMostRecentFile(), std::nullopt);
    EXPECT_EQ(SaveSystem::LoadMostRecentObject<Progress>(), std::nullopt);
    EXPECT_EQ(FileNames(), std::vector<std::string>{});
}

TEST_F(SaveSystemTest, TheMostRecentlyWrittenFileWins) {
    SaveSystem::SaveObject("old", Progress{"Old", 1, 1.0f}, false);
    SaveSystem::SaveObject("new", Progress{"New", 2, 2.0f}, false);
    SaveSystem::SaveObject("mid", Progress{"Mid", 3, 3.0f}, false);
    // This file is the newest of the four, since its time is not set back, and would win if the
    // extension were ignored.
    WriteFile(Folder() + "newest.json", "not a save file");
    // The ages disagree with both the order of saving (mid is last) and the order of names, so
    // "new" can win only by its write time.
    SetWriteTime("old.txt", 300);
    SetWriteTime("new.txt", 10);
    SetWriteTime("mid.txt", 100);
    EXPECT_EQ(SaveSystem::LoadMostRecentObject<Progress>(), (Progress{"New", 2, 2.0f}));
    EXPECT_EQ(SaveSystem::LoadMostRecentFile(), ReadFile(Folder() + "new.txt"));
}

TEST_F(SaveSystemTest, MalformedTextAndUnsafeNamesAreErrors) {
    // Valid JSON with a text where attempts needs a number: the error comes from reading the
    // field, not from parsing.
    SaveSystem::Save("broken", "{\"attempts\": \"many\"}", true);
    EXPECT_THROW(SaveSystem::LoadObject<Progress>("broken"), LevelFileError);
    for (const char* name : {"../escape", "a/b", "..", ""}) {
        EXPECT_THROW(SaveSystem::Save(name, "x", true), LevelFileError) << name;
        EXPECT_THROW(SaveSystem::Load(name), LevelFileError) << name;
    }
    // From assets/Saves/, the name "../escape" would have landed here.
    EXPECT_FALSE(fs::exists(data.root().File("assets/escape.txt")));
}

}  // namespace
}  // namespace vantorra
