// The built-in level scenes and a level file played straight from the command line.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "content/level_scenes.h"
#include "content/scenes.h"
#include "content/tile_catalogue.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "levels/level_file.h"
#include "levels/level_file_error.h"
#include "levels/level_store.h"
#include "play/in_game_manager.h"
#include "run_scene_fixture.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace run_test {
namespace {

using vantorra::LevelData;
using vantorra::LevelStore;
namespace content = vantorra::content;
namespace tile = vantorra::content::tile_name;

// Checks where a level scene gets its content and its storage keys from, for built-in levels, the
// player's own and imported ones, and a file given by path. Most tests write level files into the
// test's data folder, load the scene and then look at the run controller, the tile layers and the
// stored values. Spikes laid across the player's path serve as a fingerprint: dying on them proves
// that the intended file was built. A running count of file reads shows that a level is not read
// more often than needed. A scene that needs a chosen level gets its name from the carrier object,
// so the carrier has to be filled before the load.
engine::Tilemap* Layer(const char* name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go ? go->GetComponent<engine::Tilemap>() : nullptr;
}

class RunLevels : public RunScene {
   protected:
    // A file outside the game's folders, as a player would pass it.
    std::string WriteElsewhere(const std::string& fileName, const std::string& text) {
        // The folder lies under the test's own data root, yet it is neither the save folder nor
        // the import folder.
        const std::string folder = data.root().File("elsewhere/");
        LevelStore::EnsureFolder(folder);
        LevelStore::WriteLevelText(folder + fileName, text);
        return folder + fileName;
    }
    // Just the level file error is turned into text; another kind of exception goes on to the test
    // and fails it. The fallback text contains none of the searched phrases, so a file accepted by
    // mistake fails the check too.
    std::string ErrorOf(const std::string& path) {
        try {
            content::PrepareLevelFilePlay(path);
        } catch (const vantorra::LevelFileError& e) {
            return e.what();
        }
        return "<no error>";
    }
};

TEST_F(RunLevels, TheDemoLevelIsABuiltInSceneKeyedByItsTitle) {
    const content::BuiltInLevel* demo = content::FindBuiltInLevel("Neon Ascent");
    ASSERT_NE(demo, nullptr);
    Load(demo->title);
    EXPECT_FALSE(gm->isCustomLevel);
    // A built-in level's keys are a prefix and its title. Levels of the player get theirs from the
    // name together with the file's text, as the read-once test below shows.
    EXPECT_EQ(gm->progressKey(), "LvlProgressNeon Ascent");
    EXPECT_EQ(gm->attemptsKey(), "LvlAttemptsNeon Ascent");
    ASSERT_NE(Layer("Platforms"), nullptr);
    EXPECT_GT(Layer("Platforms")->cellBounds().size.y, 100) << "the level's cells are scene content";
    EXPECT_FALSE(gm->allStuff.empty());
    ASSERT_TRUE(gm->finishLine);
    EXPECT_FLOAT_EQ(gm->finishLine->transform()->position().y, 433.0f);
    EXPECT_EQ(audio->MusicName, "Neon");
    // Exactly one background variant may remain in the scene, so the absence of another is checked
    // as well.
    EXPECT_TRUE(engine::GameObject::Find("Background3")) << "the level's background variant";
    EXPECT_FALSE(engine::GameObject::Find("Background1"));
    EXPECT_EQ(content::StartSceneName(), "MainMenu") << "the game opens with the main menu";
}

TEST_F(RunLevels, BuiltInLevelsAreTheLevelFilesWhoseTitlesCanNameAScene) {
    const std::string assets = data.root().File("assets/");
    LevelStore::EnsureFolder(assets + "levels/");
    LevelData good = MakeLevel("Skyline", 50.0f);
    AddRow(good, "PlayerKillers", -2, 1, 30, tile::kSpike);
    LevelStore::WriteLevelText(assets + "levels/b.json", vantorra::WriteLevelJson(good));
    LevelStore::WriteLevelText(assets + "levels/a.json",
                               vantorra::WriteLevelJson(MakeLevel("CustomLevelScene", 9.0f)));
    LevelStore::WriteLevelText(assets + "levels/c.json",
                               vantorra::WriteLevelJson(MakeLevel("Skyline", 9.0f)));
    LevelStore::WriteLevelText(assets + "levels/d.json", "{ not json");
    // The asset folder is taken from the environment. Resetting the paths and reloading the list
    // are both needed, since each keeps what it found earlier.
    setenv("VANTORRA_ASSETS_DIR", assets.c_str(), 1);
    engine::paths::ResetForTests();
    content::ReloadBuiltInLevels();
    const auto& levels = content::BuiltInLevels();
    // The size has to be asserted before the first entry is used.
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].title, "Skyline");
    EXPECT_EQ(engine::Log::Count("is left out"), 3u);

    // Registering comes after the reload, so that the scene "Skyline" exists by the time it is
    // loaded.
    content::RegisterLevelScenes();
    Load("Skyline");
    // The c.json level of the same title has no spikes, so a death here also shows which of the
    // two files was used.
    ASSERT_GE(FramesUntil([&] { return gm->isGameOver; }, 400), 0) << "its spikes are there";
    EXPECT_EQ(vantorra::keys::Get(vantorra::keys::LvlAttempts, "LvlAttemptsSkyline"), 1);
    // Later tests in the same program need the normal asset folder, so the setting, the paths and
    // the list are all put back.
    unsetenv("VANTORRA_ASSETS_DIR");
    engine::paths::ResetForTests();
    content::ReloadBuiltInLevels();
}

TEST_F(RunLevels, EachPlayReadsTheLevelFileOnceForItsKeysAndItsPlayfield) {
    LevelData own = MakeLevel("Once", 100.0f);
    AddRow(own, "PlayerKillers", -3, 2, 40, tile::kSpike);
    // The exact text is kept because the expected progress key is worked out from it together with
    // the name.
    const std::string ownText = WriteLevel(own);
    LevelData imported = MakeLevel("Brought", 100.0f);
    AddRow(imported, "PlayerKillers", -3, 3, 50, tile::kSpike);
    const std::string importedText = WriteLevel(imported, true);
    struct Case {
        const char* what;
        // Null stands for a built-in level, which is loaded by its scene name without filling the
        // carrier.
        const LevelData* level;  // named in the carrier; none for a built-in level
        std::string scene;
        std::string progressKey;
        const char* filledLayer;  // a layer the level's file fills
    };
    const Case cases[] = {
        {"built-in", nullptr, "Neon Ascent", "LvlProgressNeon Ascent", "Platforms"},
        {"own", &own, content::kCustomLevelScene, LevelStore::ProgressKey("Once", ownText), "PlayerKillers"},
        {"imported", &imported, content::kImportedLevelScene,
         LevelStore::ProgressKey("Brought", importedText), "PlayerKillers"},
    };
    for (const Case& c : cases) {
        // The second play has to read the file once as well: 0 reads would mean stale content from
        // the first play, 2 would mean that keys and playfield were read separately.
        for (int play = 1; play <= 2; ++play) {
            SCOPED_TRACE(std::string(c.what) + " level, play " + std::to_string(play));
            // The counter keeps running across plays, so the difference is what counts.
            const uint64_t before = LevelStore::LevelTextReads();
            if (c.level)
                Play(*c.level, c.scene);
            else
                Load(c.scene);
            // The extra frames would also reveal a read that happens shortly after loading.
            Frames(2);
            EXPECT_EQ(LevelStore::LevelTextReads() - before, 1u);
            // That one read gave both the keys and the playfield.
            EXPECT_EQ(gm->progressKey(), c.progressKey);
            ASSERT_NE(Layer(c.filledLayer), nullptr);
            EXPECT_GT(Layer(c.filledLayer)->tileCount(), 0u);
        }
    }
}

TEST_F(RunLevels, TheBuiltInListReadsEachFileOnceAndKeepsItsHeaders) {
    const std::string folder = engine::paths::StreamingAssetsPath() + "levels/";
    const uint64_t files = LevelStore::ListLevelFiles(folder).size();
    // With an empty folder the comparisons below would hold for 0 reads and prove nothing.
    ASSERT_GT(files, 0u);
    content::ReloadBuiltInLevels();
    // The count is taken after the reload, yet the full number of reads is expected from here on.
    // So the reload just drops the old list, and the first use of the list reads the files.
    const uint64_t before = LevelStore::LevelTextReads();
    ASSERT_FALSE(content::BuiltInLevels().empty());
    EXPECT_EQ(LevelStore::LevelTextReads() - before, files);
    // Registering, listing, looking up a title and asking for the start scene all have to work
    // from the list in memory, however often they are repeated.
    for (int i = 0; i < 3; ++i) {
        content::RegisterLevelScenes();
        EXPECT_FALSE(content::BuiltInLevels().empty());
        EXPECT_NE(content::FindBuiltInLevel("Neon Ascent"), nullptr);
        EXPECT_EQ(content::StartSceneName(), "MainMenu");
    }
    EXPECT_EQ(LevelStore::LevelTextReads() - before, files) << "the list and look-ups read no file again";

    const content::BuiltInLevel* demo = content::FindBuiltInLevel("Neon Ascent");
    ASSERT_NE(demo, nullptr);
    // This direct read comes after the last count, so it cannot disturb it. It provides the values
    // the kept headers are compared with.
    const LevelData record = vantorra::ReadLevelJson(LevelStore::ReadLevelText(demo->path));
    EXPECT_EQ(demo->comment, record.comment);
    EXPECT_EQ(demo->difficulty, record.Difficulty);
}

TEST_F(RunLevels, ALevelFileOutsideTheGamesFoldersPlaysWithoutJoiningThem) {
    LevelData level = MakeLevel("Outside", 100.0f);
    AddRow(level, "PlayerKillers", -3, 2, 12, tile::kSpike);
    const std::string text = vantorra::WriteLevelJson(level);
    // The file name differs from the level's name on purpose: key, carrier and scene have to go by
    // the name inside the file.
    const std::string path = WriteElsewhere("download (1).json", text);
    // Preparing has to come before loading, because it checks the file and returns the name of the
    // scene to load.
    ASSERT_EQ(content::PrepareLevelFilePlay(path), content::kLevelFileScene);
    Load(content::kLevelFileScene);
    EXPECT_TRUE(gm->isCustomLevel);
    EXPECT_EQ(gm->progressKey(), LevelStore::ProgressKey("Outside", text));
    EXPECT_EQ(vantorra::CanvasPreserver::Find()->levelName, "Outside");
    ASSERT_GE(FramesUntil([&] { return gm->isGameOver; }, 400), 0) << "the file's spikes are there";
    EXPECT_EQ(StoredAttempts(), 1);
    EXPECT_TRUE(LevelStore::ListLevelFiles(LevelStore::SaveFolder()).empty())
        << "not one of the player's levels";
    // The import folder has to stay without a copy as well, or the level would turn up among the
    // imported ones.
    EXPECT_FALSE(std::filesystem::exists(LevelStore::ImportFolder() + "Outside.json"));
    EXPECT_EQ(LevelStore::ReadLevelText(path), text) << "the file itself is left as it was";

    ASSERT_TRUE(Click("OverReplayBtn"));
    Frames(1);
    // The replay loads the scene without preparing the file again, so what the first preparation
    // left has to be enough.
    Load(content::kLevelFileScene);
    int carriers = 0;
    // Templates can bear the same name, so they are not counted; each match adds 1 to the sum.
    for (engine::GameObject* go : world.objects())
        carriers += go->name == "CanvasHolder" && !go->IsTemplate();
    EXPECT_EQ(carriers, 1) << "a replay keeps the one carrier";
    // Still 1: the death was counted, and starting the replay adds nothing.
    EXPECT_EQ(StoredAttempts(), 1);
}

// Each file fails at a different step: it cannot be opened, is not JSON, has a number where the
// name should be, has a name with a path in it, or has no name at all. The last two share a
// message, as an empty name is no file name either.
TEST_F(RunLevels, AFileThatIsNoPlayableLevelIsRefusedWithAClearError) {
    const std::string missing = data.File("nowhere/level.json");
    EXPECT_NE(ErrorOf(missing).find(missing + " cannot be read"), std::string::npos) << ErrorOf(missing);
    const std::string notJson = WriteElsewhere("notes.json", "hello");
    EXPECT_NE(ErrorOf(notJson).find("is not a level file"), std::string::npos) << ErrorOf(notJson);
    const std::string wrongType = WriteElsewhere("typed.json", R"({"name": 5})");
    EXPECT_NE(ErrorOf(wrongType).find("is not a level file"), std::string::npos) << ErrorOf(wrongType);
    const std::string badName =
        WriteElsewhere("climb.json", vantorra::WriteLevelJson(MakeLevel("../up", 9.0f)));
    EXPECT_NE(ErrorOf(badName).find("cannot be a file name"), std::string::npos) << ErrorOf(badName);
    const std::string empty = WriteElsewhere("empty.json", "{}");
    EXPECT_NE(ErrorOf(empty).find("cannot be a file name"), std::string::npos) << ErrorOf(empty);
    // A refused level may not leave a copy under the last part of its name.
    EXPECT_FALSE(std::filesystem::exists(engine::paths::TemporaryCachePath() + "PlayedLevelFile/up.json"));
}

// Without the carrier there is no chosen level: the scene says so and offers the way back, and
// nothing of a run happens (no movement, no music, nothing stored), whatever lies in the folders.
TEST_F(RunLevels, ACustomOrImportedLevelWithoutACarrierDoesNotStartAndSaysWhy) {
    namespace keys = vantorra::keys;
    for (const char* scene : {content::kCustomLevelScene, content::kImportedLevelScene}) {
        SCOPED_TRACE(scene);
        const LevelData level = MakeLevel("Waiting", 100.0f);
        // The same level is put in both folders, so a scene that fell back on whatever it finds
        // there would start a run and fail the checks below.
        WriteLevel(level);
        WriteLevel(level, true);
        // An arbitrary value other than 0, so that both counting up and resetting would be
        // noticed.
        keys::Set(keys::inLevelCounter, 3);
        // A carrier left over from the previous scene would make this pass meaningless.
        ASSERT_EQ(vantorra::CanvasPreserver::Find(), nullptr);
        Load(scene);
        EXPECT_TRUE(Shown("NoLevelPnl"));
        EXPECT_EQ(Text("NoLevelTitle"), "NO LEVEL TO PLAY");
        EXPECT_NE(Text("NoLevelTxt").find("menu"), std::string::npos) << Text("NoLevelTxt");
        EXPECT_FALSE(Shown("PauseBtn"));
        EXPECT_FALSE(Shown("PausedPnl"));

        const engine::Vector3 start = PlayerPosition();
        // At 0.02 s a frame this is 3 s, ample time for a run to set off or to end.
        Frames(150);
        EXPECT_EQ(PlayerPosition(), start) << "the player does not set off";
        EXPECT_FALSE(gm->isGameOver);
        EXPECT_FALSE(gm->isGameFinished);
        // No audio manager, no music source and a silent source are all accepted; a playing source
        // is not.
        engine::AudioSource* music = audio ? audio->SourceOf("GameMusic") : nullptr;
        EXPECT_TRUE(!music || !music->isPlaying()) << "no music starts";
        EXPECT_TRUE(gm->attemptsKey().empty());

        // The flag is shared by the whole program, so it is cleared to make the check below speak
        // for this click.
        engine::Application::quitRequested = false;
        ASSERT_TRUE(Click("NoLevelMenuBtn"));
        // The way back loads the main menu, as the run's own menu button does; nothing was counted.
        EXPECT_FALSE(engine::Application::quitRequested);
        EXPECT_EQ(keys::Get(keys::inLevelCounter), 3);
        Frames(1);
        EXPECT_EQ(world.activeScene(), "MainMenu");
        // The menu made its carrier; the next scene is started without one again.
        if (vantorra::CanvasPreserver* carrier = vantorra::CanvasPreserver::Find())
            world.Destroy(carrier->gameObject());
        // The carrier's removal needs this frame to take effect before the next pass asserts that
        // there is none.
        Frames(1);
    }
}

}  // namespace
}  // namespace run_test
