// The game's view of the generated audio: the folder, the level music list and clip paths.

#include "content/audio_assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "test_support/temp_data_dir.h"
#include "test_support/temp_dir.h"

namespace vantorra::content {
namespace {

// Each test starts with no folder override and an empty log. The tests switch folders through the
// environment variable, either to the temporary folder or to a path inside it that doesn't exist.
class AudioAssets : public ::testing::Test {
   protected:
    void SetUp() override {
        unsetenv("VANTORRA_AUDIO_DIR");
        // The tests provoke errors on purpose; these stay off the console but can still be found
        // through Log::Contains.
        engine::Log::SetStderrEnabled(false);
        engine::Log::ClearEntries();
    }
    void TearDown() override {
        // The variable belongs to the whole process, so leaving it set would point later tests at
        // a temporary folder of this one.
        unsetenv("VANTORRA_AUDIO_DIR");
        engine::Log::SetStderrEnabled(true);
    }
    void WriteManifest(const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the audio code can read it.
        std::ofstream(audio_.File("audio_manifest.json")) << text;
        setenv("VANTORRA_AUDIO_DIR", audio_.path().c_str(), 1);  // no trailing '/': added
    }

    test_support::TempDataDir data_;
    test_support::TempDir audio_;
};

TEST_F(AudioAssets, ListsTheBuildsLevelMusic) {
    EXPECT_EQ(GeneratedAudioDir(), VANTORRA_GENERATED_AUDIO_DIR);
    const auto& tracks = MusicTracks();
    // An ASSERT, because the loop below uses the track index on the six expected entries too.
    ASSERT_EQ(tracks.size(), 6u);
    const struct {
        const char* name;
        double bpm, length;
    } expected[] = {{"Pulse", 150, 140}, {"Depths", 60, 118}, {"Ascend", 100, 116},
                    {"Drift", 75, 108},  {"Neon", 120, 94},   {"Dawn", 600.0 / 7.0, 90}};
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(tracks[i].name, expected[i].name);
        // Compared exactly, so even the repeating value 600/7 for Dawn must come out of the
        // manifest as the very same double.
        EXPECT_EQ(tracks[i].bpm, expected[i].bpm);
        EXPECT_EQ(tracks[i].length, expected[i].length);
        EXPECT_FALSE(tracks[i].loops);
        // The sections follow each other from the start to the end of the track.
        ASSERT_FALSE(tracks[i].sections.empty());
        EXPECT_EQ(tracks[i].sections.front().start, 0.0);
        EXPECT_EQ(tracks[i].sections.back().end, tracks[i].length);
        for (size_t k = 1; k < tracks[i].sections.size(); ++k)
            EXPECT_EQ(tracks[i].sections[k].start, tracks[i].sections[k - 1].end);
        // Compares addresses: the lookup must return the element of the shared list, not a copy.
        EXPECT_EQ(FindMusicTrack(expected[i].name), &tracks[i]);
        EXPECT_EQ(tracks[i].path, GeneratedAudioDir() + tracks[i].file);
        EXPECT_TRUE(std::filesystem::exists(tracks[i].path)) << tracks[i].path;
    }
    for (const char* clip : {"MenuTheme", "PlayerDeath1", "PlayerDeath2", "Finishing", "Click", "Checkpoint",
                             "Teleport", "ModeChange"}) {
        EXPECT_TRUE(std::filesystem::exists(AudioClipPath(clip))) << clip;
    }
    // An unknown name gives an empty path, not an exception.
    EXPECT_EQ(AudioClipPath("Nope"), "");
    EXPECT_EQ(AudioClipPath("neon"), "") << "names are case-sensitive";
    EXPECT_EQ(FindMusicTrack("MenuTheme"), nullptr) << "the menu theme is no level music";
}

TEST_F(AudioAssets, TheEnvironmentChoosesAnotherFolder) {
    // Four clips of different kinds, of which only the level-music one may appear in the track
    // list. The others leave out fields such as sampleRate and sections, which must not make the
    // manifest unreadable.
    WriteManifest(R"({"clips": [
        {"name": "Alpha", "file": "Alpha.ogg", "kind": "level-music", "sampleRate": 32000, "frames": 64000,
         "length": 2, "bpm": 100, "loops": false, "sections": [{"kind": "intro", "start": 0, "end": 0.5},
         {"kind": "drop", "start": 0.5, "end": 2}]},
        {"name": "Menu", "file": "Menu.ogg", "kind": "menu-music", "length": 1, "bpm": 90, "loops": true},
        {"name": "Escape", "file": "../outside.wav", "kind": "sound", "length": 1},
        {"name": "Beep", "file": "Beep.wav", "kind": "sound", "length": 0.1}]})");
    EXPECT_EQ(GeneratedAudioDir(), audio_.path().string() + "/");
    const auto& tracks = MusicTracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].name, "Alpha");
    EXPECT_EQ(tracks[0].bpm, 100.0);
    // 60 seconds / 100 bpm = 0.6.
    EXPECT_EQ(tracks[0].SecondsPerBeat(), 0.6);
    EXPECT_EQ(tracks[0].length, 2.0);
    ASSERT_EQ(tracks[0].sections.size(), 2u);
    EXPECT_EQ(tracks[0].sections[1].kind, "drop");
    EXPECT_EQ(tracks[0].sections[1].start, 0.5);
    EXPECT_EQ(tracks[0].sections[1].end, 2.0);
    // Neither Beep.wav nor Menu.ogg is written to the folder, so the path comes from the manifest
    // alone, without a check that the file exists.
    EXPECT_EQ(AudioClipPath("Beep"), audio_.File("Beep.wav"));
    EXPECT_EQ(AudioClipPath("Menu"), audio_.File("Menu.ogg"));
    // A file name that climbs out of the folder is refused.
    EXPECT_EQ(AudioClipPath("Escape"), "");
    // A bad file name costs only its own entry: Alpha, Menu and Beep were still found above.
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "bad file name for Escape"));

    // Back to the build's folder once the override is gone: the list follows.
    unsetenv("VANTORRA_AUDIO_DIR");
    // Changing the variable runs no game code, so this call is what notices it and reloads. It has
    // to come before the old reference is looked at again.
    EXPECT_EQ(MusicTracks().size(), 6u);
    EXPECT_EQ(tracks.size(), 6u) << "the reference handed out earlier follows the reload";
}

TEST_F(AudioAssets, AMissingOrBrokenManifestGivesNoTracksAndAnError) {
    setenv("VANTORRA_AUDIO_DIR", audio_.File("nothing-here/").c_str(), 1);
    EXPECT_TRUE(MusicTracks().empty());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Audio manifest not found"));

    // Three ways to fail: JSON that is cut off, a clip without a file, and level music without its
    // length and tempo. In the last one, clip A does have a file, yet its path must stay empty, so
    // one such entry discards the whole manifest.
    const std::string broken[] = {R"({"clips": [{"name": "Half")", R"({"clips": [{"name": "NoFile"}]})",
                                  R"({"clips": [{"name": "A", "file": "A.ogg", "kind": "level-music"}]})"};
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        // Without this, the message logged for the previous text would satisfy the check for the
        // next one.
        engine::Log::ClearEntries();
        WriteManifest(text);
        // Rewriting the same folder does not reload by itself; switch away and back.
        setenv("VANTORRA_AUDIO_DIR", audio_.File("nothing-here/").c_str(), 1);
        // The result isn't needed, but the call makes the loader see the other folder. Without it
        // the variable would be back at its old value before anyone looked, and the old list would
        // stay.
        MusicTracks();
        WriteManifest(text);
        EXPECT_TRUE(MusicTracks().empty());
        EXPECT_EQ(AudioClipPath("A"), "");
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "is unreadable"));
    }
}

}  // namespace
}  // namespace vantorra::content
