// The level's files from the editor: saving into the own levels (and refusing to), reopening a
// saved level with everything it held, reloading the saved version, clearing, the level size, and
// opening a level from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "content/audio_assets.h"
#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "levels/level_file.h"
#include "levels/level_store.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector3Int;
using vantorra::LevelStore;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

// The path is built by the store itself, so the tests look in the same place as the editor's save
// and need no folder or file ending of their own.
std::string SavedPath(const std::string& name) {
    return LevelStore::LevelFilePath(LevelStore::SaveFolder(), name);
}

// Every cell of every level layer, as values.
using LayerCells =
    std::map<std::string,
             std::vector<std::tuple<Vector3Int, const engine::TileBase*, engine::Color, engine::Matrix4x4>>>;

// Every test here starts in a freshly opened editor with a new level. A test that has to change
// the scene before the controller's start-up uses EditorScene directly instead.
class Files : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    void Save() {
        // The save button is on the edit overlay. The overlay button toggles, so it is pressed
        // only when that overlay is hidden, and the overlay stays open after the save.
        if (!Shown(names::kEditOverlay)) Click(names::kOverlayBtn);
        Click(names::kSaveBtn);
    }
    // A layer without tiles gets no entry, because the key is made only when a tile is visited.
    // Layers are keyed by name and tiles held by pointer to the shared tile, so a snapshot can be
    // compared with one taken after the scene has been loaded again.
    LayerCells AllCells() const {
        LayerCells out;
        for (engine::Tilemap* map : bc->LevelLayers())
            map->ForEachTileIn(
                map->cellBounds(),
                [&](Vector3Int cell, const engine::TileBase* tile, const engine::Color& color,
                    const engine::Matrix4x4& m) { out[map->name()].emplace_back(cell, tile, color, m); });
        return out;
    }
    // A level painted and furnished by touch: tiles on four layers with a brush colour and
    // transform, a colour changer with its own settings, a portal and a turned switcher.
    void BuildALevel() {
        SelectTile(tiles::kPlatformBlock);
        Drag({-3, 0, 0}, {2, 0, 0});
        SelectTile(tiles::kSpike);
        // The turn stays on the brush for what is placed later, which is how the switcher at the
        // end comes to stand at 90 degrees. The platforms above were painted before it.
        bc->RotateBtn(90.0f);
        Tap({0, 3, 0});
        SelectTile(tiles::kLineTile);
        Drag({1, 5, 0}, {1, 7, 0});
        Click(names::kLayerBtn);
        // A chosen layer wins over the tile's category, so the decoration goes to Background 2.
        // The tiles before it went to Platforms, PlayerKillers and Mode6Line by category, which
        // makes the four layers.
        Click("LayerChoice2");  // Background 2
        SelectTile(tiles::kDecoGrid);
        Drag({-2, 9, 0}, {0, 9, 0});
        SelectObject("ColorChanger");
        Tap({-4, 11, 0});
        auto* changer = Placed("ColorChanger(Clone)")
                            .front()
                            ->transform()
                            ->GetChild(0)
                            ->gameObject()
                            ->GetComponent<vantorra::ColorChanger>();
        // The settings are given values of their own, so that a reopened level can show that they
        // came from the file.
        changer->colorForBackground = {0.3f, 0.1f, 0.5f, 1.0f};
        changer->time = 0.75f;
        SelectObject("Portal");
        Tap({-3, 4, 0});
        SelectObject("Switcher2Holder");
        Tap({-1, 10, 0});
        // These are set on the controller directly; the settings card is not needed to fill them
        // in.
        bc->lvlName = "Tower";
        bc->userName = "Ada";
        bc->comment = "Up and up";
        bc->Difficulty = 3;
        bc->backgroundColor->color = {0.2f, 0.1f, 0.3f, 1.0f};
        bc->backgroundSelected = 2;
    }
};

TEST_F(Files, ABlankNameShowsTheFailurePanelAndWritesNothing) {
    // Spaces and a tab count as blank too, so a name is not accepted just because it has a length.
    for (const char* name : {"", "   ", "\t"}) {
        bc->lvlName = name;
        Save();
        EXPECT_TRUE(Shown(names::kFailPnl)) << "'" << name << "'";
        EXPECT_NE(Label(names::kFailTxt).find("name"), std::string::npos);
        EXPECT_FALSE(Shown(names::kLoadingPnl)) << "the editor stays usable";
        Click(names::kFailOkBtn);
        EXPECT_FALSE(Shown(names::kFailPnl));
    }
    // Save and exit needs the author too.
    bc->lvlName = "Tower";
    // The level has a name by now, so the only thing left to refuse is the author, still blank in
    // a new level. The word looked for in the message tells the two refusals apart.
    Click(names::kSaveExitBtn);
    EXPECT_TRUE(Shown(names::kFailPnl));
    EXPECT_NE(Label(names::kFailTxt).find("author"), std::string::npos);
    Click(names::kFailOkBtn);
    // A name that would leave the folder is refused before any file is touched.
    bc->lvlName = "../Tower";
    Save();
    EXPECT_TRUE(Shown(names::kFailPnl));
    const std::string folder = LevelStore::SaveFolder();
    // The folder may not have been made at all, which is as good as an empty one, so its existence
    // is checked before it is listed.
    EXPECT_TRUE(!std::filesystem::exists(folder) || LevelStore::ListLevelFiles(folder).empty());
    EXPECT_FALSE(std::filesystem::exists(LevelStore::SaveFolder() + "../Tower.json"));
}

TEST_F(Files, ASavedLevelReopensWithEverythingItHeld) {
    BuildALevel();
    // Taken before the save, to be compared with what the reopened editor shows.
    const LayerCells cells = AllCells();
    const float size = bc->levelSize;
    Save();
    EXPECT_FALSE(Shown(names::kFailPnl)) << Label(names::kFailTxt);
    ASSERT_TRUE(std::filesystem::exists(SavedPath("Tower")));
    const std::string text = LevelStore::ReadLevelText(SavedPath("Tower"));
    const vantorra::LevelData saved = vantorra::ReadLevelJson(text);
    // The file names the track that the audio manager holds, and its end position is the level
    // size, as the next check shows.
    EXPECT_EQ(saved.music, vantorra::AudioManager::FindInScene()->MusicName);
    EXPECT_FLOAT_EQ(saved.endPos, size);
    EXPECT_EQ(saved.obj.size(), 3u) << "the portal's exit is saved with the portal";

    // The scene is loaded anew and bc is replaced, so whatever matches below has come through the
    // file and not from memory.
    OpenToEdit("Tower");
    // The request is used up by opening; left set, it would make the next editor load the level
    // again.
    EXPECT_FALSE(vantorra::CanvasPreserver::Find()->isEditLevel);
    EXPECT_EQ(bc->lvlName, "Tower");
    EXPECT_EQ(Label(names::kLevelNameTxt), "Tower");
    EXPECT_EQ(bc->userNameTxt->text, "Ada");
    EXPECT_EQ(bc->lvlCommentTxt->text, "Up and up");
    EXPECT_EQ(bc->diffText->text, "3");
    EXPECT_EQ(bc->Difficulty, 3);
    EXPECT_EQ(bc->backgroundColor->color, (engine::Color{0.2f, 0.1f, 0.3f, 1.0f}));
    for (const auto& sprite : bc->scrollBacksColors) EXPECT_EQ(sprite->color, bc->backgroundColor->color);
    EXPECT_EQ(bc->backgroundSelected, 2);
    // Exactly one of the three backgrounds may be active, and number 2 is the second.
    EXPECT_TRUE(bc->SecondBackground->activeSelf());
    EXPECT_FALSE(bc->FirstBackground->activeSelf());
    EXPECT_FALSE(bc->ThirdBackground->activeSelf());
    EXPECT_EQ(AllCells(), cells);
    EXPECT_FLOAT_EQ(bc->levelSize, size);

    // The objects, where they were, with their settings; one finish line at the level's end.
    ASSERT_EQ(Placed("ColorChanger(Clone)").size(), 1u);
    const auto* changer = Placed("ColorChanger(Clone)")
                              .front()
                              ->transform()
                              ->GetChild(0)
                              ->gameObject()
                              ->GetComponent<vantorra::ColorChanger>();
    EXPECT_EQ(changer->colorForBackground, (engine::Color{0.3f, 0.1f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(changer->time, 0.75f);
    ASSERT_EQ(Placed("Portal(Clone)").size(), 1u);
    // A placed object stands at the cell's whole coordinates: the tap on cell (-3,4) puts it at
    // (-3,4), not at the centre (-2.5,4.5) that the finger touched.
    EXPECT_EQ(Placed("Portal(Clone)").front()->transform()->position(), (Vector3{-3.0f, 4.0f, 0.0f}));
    ASSERT_EQ(Named("PortalEnd(Clone)").size(), 1u);
    // The exit stands 5 to the left of the portal and 3 above it: (-3,4) gives (-8,7). It is found
    // with Named because it is not expected among the holder's direct children.
    EXPECT_EQ(Named("PortalEnd(Clone)").front()->transform()->position(), (Vector3{-8.0f, 7.0f, 0.0f}));
    ASSERT_EQ(Placed("Switcher2Holder(Clone)").size(), 1u);
    EXPECT_FLOAT_EQ(Placed("Switcher2Holder(Clone)").front()->transform()->eulerZ(), 90.0f);
    // The changer, the portal and the switcher. Neither the portal's exit nor the finish line is
    // in this list.
    EXPECT_EQ(bc->allStuff.size(), 3u);
    ASSERT_EQ(Named("FinishLine(Clone)").size(), 1u);
    EXPECT_FLOAT_EQ(Named("FinishLine(Clone)").front()->transform()->position().y, size);

    // Saved again without a change, the file is the same to the byte (its stored keys stay).
    Save();
    EXPECT_EQ(LevelStore::ReadLevelText(SavedPath("Tower")), text);
}

TEST_F(Files, ReloadingReplacesThePlayfieldByTheSavedLevel) {
    BuildALevel();
    const LayerCells cells = AllCells();
    Save();
    // Tiles and an object are added after the save, and the two assertions below make sure that
    // the playfield really differs; without that the reload would prove nothing.
    SelectTile(tiles::kKillerBlock);
    Drag({0, -1, 0}, {3, -1, 0});
    SelectObject("Pulser");
    Tap({-2, -2, 0});
    ASSERT_EQ(Placed("Pulser(Clone)").size(), 1u);
    ASSERT_NE(AllCells(), cells);
    Click(names::kOverlayBtn);
    // Loads by the level's present name, still "Tower", so the saved file replaces the unsaved
    // changes.
    Click(names::kLoadBtn);
    Frames(1);
    EXPECT_EQ(AllCells(), cells);
    EXPECT_TRUE(Placed("Pulser(Clone)").empty());
    EXPECT_EQ(Placed("ColorChanger(Clone)").size(), 1u) << "loaded once, not on top of what was there";
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 1u);
    // The load must put its finish line in place of the old one, not beside it.
    EXPECT_EQ(Named("FinishLine(Clone)").size(), 1u);
    EXPECT_EQ(bc->allStuff.size(), 3u);

    // A level that is not there leaves the playfield alone and says why.
    bc->lvlName = "Nowhere";
    Click(names::kLoadBtn);
    EXPECT_TRUE(Shown(names::kFailPnl));
    EXPECT_NE(Label(names::kFailTxt).find("Nowhere"), std::string::npos);
    // The missing file has to be noticed before anything is cleared, or a mistyped name would cost
    // the player the unsaved level.
    EXPECT_EQ(AllCells(), cells);
    EXPECT_EQ(bc->allStuff.size(), 3u);
}

TEST_F(Files, ClearingTilesKeepsObjectsAndStartingOverDropsEverything) {
    BuildALevel();
    Click(names::kOverlayBtn);
    Click(names::kClearTilesBtn);
    // The clear button only opens a question; the tiles go once its yes button is pressed. Both
    // the question and its button are named after the action with a fixed ending.
    Click(std::string("ClearTiles") + names::kConfirmYesSuffix);
    EXPECT_EQ(TilesOnAllLayers(), 0u);
    EXPECT_EQ(Placed("ColorChanger(Clone)").size(), 1u);
    EXPECT_FALSE(Shown(std::string("ClearTiles") + names::kConfirmSuffix));

    Click(names::kClearAllBtn);
    Click(std::string("ClearAll") + names::kConfirmYesSuffix);
    Frames(1);
    // Starting over builds the scene again, so the old controller is gone. It has to be looked up
    // anew before Placed is called, which reads the holder through bc.
    GameObject* manager = GameObject::Find(names::kManager);
    ASSERT_NE(manager, nullptr);
    bc = manager->GetComponent<vantorra::BuildingCreator>();
    EXPECT_TRUE(Placed("ColorChanger(Clone)").empty());
    EXPECT_TRUE(bc->lvlName.empty());
    EXPECT_EQ(Named("FinishLine(Clone)").size(), 1u);
}

TEST_F(Files, TheLevelSpansItsMusicAtThePlayersSpeed) {
    const vantorra::AudioManager* audio = vantorra::AudioManager::FindInScene();
    ASSERT_NE(audio, nullptr);
    const std::string music = audio->MusicName;
    ASSERT_FALSE(music.empty());
    // Stays at zero when the track is not in the list, which the assertion after the loop catches.
    float seconds = 0.0f;
    for (const auto& track : vantorra::content::MusicTracks())
        if (track.name == music) seconds = static_cast<float>(track.length);
    ASSERT_GT(seconds, 0.0f);
    const auto* run = bc->gameManager->GetComponent<vantorra::InGameManager>();
    // The speed is read from the player in the run rig, so the expected size follows a change of
    // the player's settings.
    const float speed = run->player->GetComponent<vantorra::PlayerController>()->moveSpeed;
    // The player climbs at a steady speed, so the level is as high as the distance covered while
    // the music plays, counted for at most 300 s. A track of 120 s at speed 10 would give 1200.
    EXPECT_NEAR(bc->levelSize, std::min(seconds, 300.0f) * speed, 1e-3f);
    EXPECT_FLOAT_EQ(bc->ogLevelSize, bc->levelSize);
    // The finish line stands at the level's end from the start, before anything has been placed or
    // saved.
    ASSERT_EQ(Placed("FinishLine(Clone)").size(), 1u);
    EXPECT_FLOAT_EQ(Placed("FinishLine(Clone)").front()->transform()->position().y, bc->levelSize);
    // The run rig waits for test play.
    EXPECT_FALSE(bc->gameManager->activeSelf());
    EXPECT_FALSE(bc->playerStuff->activeSelf());
    EXPECT_FALSE(bc->extraCamera->activeSelf());
    EXPECT_TRUE(run->isTestPlay);
}

TEST_F(EditorScene, MusicLongerThanFiveMinutesMakesALevelOfFiveMinutes) {
    // Open is not used, because it also runs the first frame, in which the controller measures the
    // music. The clip has to be exchanged between the loading and that frame.
    world.LoadSceneNow(vantorra::content::kEditorScene);
    // A 400 s track (a quiet one, a few samples a second) before the editor starts up.
    vantorra::AudioManager* audio = vantorra::AudioManager::FindInScene();
    ASSERT_NE(audio, nullptr);
    // 4000 samples in one channel at 10 a second last 400 s, well beyond the limit of 300 s.
    for (vantorra::Sound& sound : audio->sounds)
        if (sound.name == vantorra::kGameMusic)
            sound.clip = engine::AudioClip::FromSamples("Long", std::vector<float>(4000, 0.0f), 1, 10);
    Frames(1);
    // Open would have filled this in; here it is done by hand after the start-up frame.
    bc = GameObject::Find(names::kManager)->GetComponent<vantorra::BuildingCreator>();
    const auto* run = bc->gameManager->GetComponent<vantorra::InGameManager>();
    const float speed = run->player->GetComponent<vantorra::PlayerController>()->moveSpeed;
    EXPECT_FLOAT_EQ(bc->levelSize, 300.0f * speed);
}

TEST_F(Files, AnUnreadableLevelOpensAsANewOneAndKeepsItsFile) {
    // The data folder is fresh for the test, so the save folder has to be made before a file can
    // be put in it.
    LevelStore::EnsureFolder(LevelStore::SaveFolder());
    LevelStore::WriteLevelText(SavedPath("Broken"), "{ not a level");
    // The failed load is expected to log, so the log is kept off the console for this call only
    // and switched on again right after.
    engine::Log::SetStderrEnabled(false);
    OpenToEdit("Broken");
    engine::Log::SetStderrEnabled(true);
    EXPECT_TRUE(Shown(names::kFailPnl));
    EXPECT_NE(Label(names::kFailTxt).find("Broken"), std::string::npos);
    EXPECT_TRUE(bc->lvlName.empty()) << "a save cannot overwrite the file by accident";
    // Opening must not rewrite or remove the file, so that its owner can still repair it.
    EXPECT_EQ(LevelStore::ReadLevelText(SavedPath("Broken")), "{ not a level");
}

TEST_F(Files, TheCommandLineOpensAnOwnLevel) {
    BuildALevel();
    Save();
    // Both a missing level and a name that leads out of the folder are refused with an exception,
    // before a scene is opened.
    EXPECT_THROW(vantorra::content::PrepareEditLevel("Nowhere"), vantorra::LevelFileError);
    EXPECT_THROW(vantorra::content::PrepareEditLevel("../Tower"), vantorra::LevelFileError);
    EXPECT_EQ(vantorra::content::PrepareEditLevel("Tower"), vantorra::content::kEditorScene);
    // Plain Open, not OpenToEdit, so the request to edit can only have come from PrepareEditLevel.
    Open();
    EXPECT_EQ(bc->lvlName, "Tower");
    EXPECT_EQ(Placed("ColorChanger(Clone)").size(), 1u);
    // Asked once: the next editor opens a new level.
    Open();
    EXPECT_TRUE(bc->lvlName.empty());
}

TEST_F(Files, TheMusicSwitchAndTheOverlays) {
    const int before = vantorra::keys::Get(vantorra::keys::musicMem);
    Click(names::kMusicBtn);
    // The setting is 0 or 1 and a press flips it. The off image goes with 1: starting from 0, the
    // press stores 1 and the off image shows.
    EXPECT_EQ(vantorra::keys::Get(vantorra::keys::musicMem), 1 - before);
    EXPECT_EQ(Shown("MusicOffImg"), before == 0);
    EXPECT_EQ(Shown("MusicOnImg"), before != 0);
    // The second press brings the setting back to what it was, so the test leaves it unchanged.
    Click(names::kMusicBtn);
    EXPECT_EQ(vantorra::keys::Get(vantorra::keys::musicMem), before);

    EXPECT_TRUE(Shown(names::kBuildOverlay));
    Click(names::kOverlayBtn);
    // The caption names the overlay that the button leads to, not the one on screen: "Build" while
    // editing and "Edit" while building.
    EXPECT_EQ(Label(names::kOverlayBtn), "Build");
    EXPECT_TRUE(Shown(names::kEditOverlay));
    EXPECT_FALSE(Shown(names::kBuildOverlay));
    bc->GoToStuff();  // the palettes only switch while building
    EXPECT_FALSE(bc->hasSelectedTemplate);
    Click(names::kOverlayBtn);
    EXPECT_EQ(Label(names::kOverlayBtn), "Edit");
    EXPECT_TRUE(Shown(names::kBuildOverlay));
}

TEST_F(Files, ReturningToTheMenuLoadsTheMainMenu) {
    Click(names::kHomeBtn);
    // Leaving asks first, since the level may hold unsaved work; only the yes button goes on to
    // the menu.
    ASSERT_TRUE(Shown(std::string("Exit") + names::kConfirmSuffix));
    Click(std::string("Exit") + names::kConfirmYesSuffix);
    // Leaving the editor changes the scene and must not close the game. The new scene is checked
    // after one more frame.
    EXPECT_FALSE(engine::Application::quitRequested);
    Frames(1);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    // These two flags are static and outlast the test, so they are put back; a later test in the
    // same process would otherwise start with the game marked as quitting.
    engine::Application::quitRequested = false;
    vantorra::BuildingCreator::m_applicationIsQuitting = false;
}

}  // namespace
}  // namespace editor_test
