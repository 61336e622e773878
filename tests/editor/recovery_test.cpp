// Autosave in the editor: the recovery file written while there are changes, restored after the
// app ended without saving, and removed by a normal save.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/game_object.h"
#include "engine/tilemap.h"
#include "levels/level_store.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3Int;
using vantorra::BuildingCreator;
using vantorra::LevelStore;
namespace fs = std::filesystem;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

class Recovery : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    // Paints a row and places a colour changer with a setting of its own.
    void MakeSomeWork() {
        SelectTile(tiles::kPlatformBlock);
        Drag({0, 0, 0}, {4, 0, 0});
        SelectObject("ColorChanger");
        Tap({-3, 8, 0});
        Frames(1);
        bc->ColorChangeTime(2.5f);
    }
};

TEST_F(Recovery, AnAutosaveAfterACrashRestoresTheWorkAndNeverTouchesTheSavedLevel) {
    bc->autosaveInterval = 1.0f;
    Frames(100);
    EXPECT_FALSE(fs::exists(BuildingCreator::RecoveryFilePath())) << "nothing changed, nothing written";
    MakeSomeWork();
    EXPECT_FALSE(fs::exists(BuildingCreator::RecoveryFilePath())) << "not before the interval";
    Frames(60);  // 1.2 s
    ASSERT_TRUE(fs::exists(BuildingCreator::RecoveryFilePath()));
    EXPECT_TRUE(LevelStore::ListLevelFiles(LevelStore::SaveFolder()).empty())
        << "the recovery file is no level of the own levels";

    // The app ends without saving; the editor opens again with an empty playfield.
    Open();
    EXPECT_EQ(TilesOnAllLayers(), 0u);
    ASSERT_TRUE(Named(names::kRecoveryPnl).front()->activeSelf()) << "the restore offer shows";
    Click(names::kRecoveryYesBtn);
    EXPECT_FALSE(Named(names::kRecoveryPnl).front()->activeSelf());
    EXPECT_EQ(Cells("Platforms"), Span({0, 0, 0}, {4, 0, 0}));
    const std::vector<GameObject*> changers = Placed("ColorChanger(Clone)");
    ASSERT_EQ(changers.size(), 1u);
    EXPECT_FLOAT_EQ(changers.front()
                        ->transform()
                        ->GetChild(0)
                        ->gameObject()
                        ->GetComponent<vantorra::ColorChanger>()
                        ->time,
                    2.5f);
    EXPECT_EQ(bc->allStuff.size(), 1u);
}

TEST_F(Recovery, ANormalSaveAfterAnAutosaveLeavesNoRecoveryFile) {
    MakeSomeWork();
    bc->Autosave();
    ASSERT_TRUE(fs::exists(BuildingCreator::RecoveryFilePath()));
    bc->ChangeLvlName("Keep");
    bc->SaveMap(nullptr);
    EXPECT_TRUE(fs::exists(LevelStore::LevelFilePath(LevelStore::SaveFolder(), "Keep")));
    EXPECT_FALSE(fs::exists(BuildingCreator::RecoveryFilePath()));
    // No offer when the editor opens again.
    Open();
    EXPECT_FALSE(Named(names::kRecoveryPnl).front()->activeSelf());
}

TEST_F(Recovery, ARefusedSaveKeepsTheRecoveryFile) {
    MakeSomeWork();
    bc->Autosave();
    bc->SaveMap(nullptr);  // no level name: nothing is written
    EXPECT_TRUE(fs::exists(BuildingCreator::RecoveryFilePath()));
}

}  // namespace
}  // namespace editor_test
