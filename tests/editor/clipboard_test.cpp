// Copy, cut, paste and delete of a rectangle of cells with its placed objects.
#include <gtest/gtest.h>

#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor_scene_fixture.h"
#include "engine/game_object.h"
#include "engine/tilemap.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector3Int;
namespace tiles = vantorra::content::tile_name;

// Drives the editor's region commands on a freshly opened scene: cells and objects are placed by
// simulated drags and taps, then copied, cut, pasted, deleted and undone through the building
// creator. A paste is placed by the region's lowest corner, and every cell and object keeps its
// distance from that corner. The tests then read back the layers, the placed objects and the undo
// count. Tiles go to and come from the layer of the selected tile, so a tile is selected before a
// region command runs.
class Clipboard : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    static GameObject* SettingsOf(GameObject* placed) {
        // The settings components sit on the placed object's first child, not on the object
        // itself, so that child must exist.
        return placed->transform()->GetChild(0)->gameObject();
    }
};

TEST_F(Clipboard, ARegionWithAColourChangerAndAPortalIsPastedWithItsOwnExit) {
    SelectTile(tiles::kPlatformBlock);
    Drag({0, 0, 0}, {2, 0, 0});
    SelectObject("ColorChanger");
    Tap({1, 2, 0});
    GameObject* changer = Placed("ColorChanger(Clone)").front();
    // Set by hand so that the paste has to carry the object's settings along, not just place
    // another changer.
    SettingsOf(changer)->GetComponent<vantorra::ColorChanger>()->time = 3.5f;
    SelectObject("Portal");
    Tap({-2, 3, 0});
    GameObject* portal = Placed("Portal(Clone)").front();
    const GameObject* exit = SettingsOf(portal)->GetComponent<vantorra::Portal>()->endPortal.get();
    ASSERT_NE(exit, nullptr);
    SelectTile(tiles::kPlatformBlock);  // the target layer of the copy

    bc->CopyRegion({-3, 0, 0}, {3, 4, 0});
    const size_t stepsBefore = bc->history().UndoCount();
    // The shift is (7 - -3, 20 - 0) = (10, 20), so the blocks at x 0 to 2 land on x 10 to 12 and
    // the changer at (1, 2) lands on (11, 22).
    bc->PasteAt({7, 20, 0});  // the region's lowest corner (-3, 0) lands on (7, 20)
    Frames(1);
    EXPECT_EQ(bc->history().UndoCount(), stepsBefore + 1) << "one step";
    EXPECT_EQ(Cells("Platforms").size(), 6u);
    EXPECT_TRUE(Layer("Platforms").HasTile({10, 20, 0}));
    EXPECT_TRUE(Layer("Platforms").HasTile({12, 20, 0}));

    const std::vector<GameObject*> changers = Placed("ColorChanger(Clone)");
    ASSERT_EQ(changers.size(), 2u);
    // Picks whichever is not the original, so the test does not depend on the order in which the
    // objects are found.
    GameObject* pastedChanger = changers[0] == changer ? changers[1] : changers[0];
    EXPECT_EQ(pastedChanger->transform()->position(), (Vector3{11.0f, 22.0f, 0.0f}));
    EXPECT_FLOAT_EQ(SettingsOf(pastedChanger)->GetComponent<vantorra::ColorChanger>()->time, 3.5f);

    const std::vector<GameObject*> portals = Placed("Portal(Clone)");
    ASSERT_EQ(portals.size(), 2u);
    GameObject* pastedPortal = portals[0] == portal ? portals[1] : portals[0];
    const GameObject* pastedExit =
        SettingsOf(pastedPortal)->GetComponent<vantorra::Portal>()->endPortal.get();
    ASSERT_NE(pastedExit, nullptr);
    // Copying the portal's reference as it stands would leave both portals leading to the first
    // exit.
    EXPECT_NE(pastedExit, exit) << "its own exit";
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 2u);
    // Measured between the exit's root and the portal, so the pasted pair must keep the original
    // spacing wherever it lands.
    const Vector3 offset =
        exit->transform()->root()->transform()->position() - portal->transform()->position();
    EXPECT_EQ(
        pastedExit->transform()->root()->transform()->position() - pastedPortal->transform()->position(),
        offset);
    EXPECT_EQ(bc->allStuff.size(), 4u);

    // Undo takes the whole paste back.
    bc->Undo();
    Frames(1);
    // Back to the three blocks, one changer and one exit from before the paste, all with a single
    // undo.
    EXPECT_EQ(Cells("Platforms").size(), 3u);
    EXPECT_EQ(Placed("ColorChanger(Clone)").size(), 1u);
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 1u);
}

TEST_F(Clipboard, CutTakesTheRegionAwayAndPasteBringsItElsewhere) {
    SelectTile(tiles::kPlatformBlock);
    Drag({0, 0, 0}, {2, 0, 0});
    Drag({0, 5, 0}, {1, 5, 0});
    // Both corners belong to the region: the block at x 2 goes too, while the row at y 5 lies
    // above it and stays.
    bc->CutRegion({0, 0, 0}, {2, 1, 0});
    EXPECT_EQ(Cells("Platforms"), Span({0, 5, 0}, {1, 5, 0}));
    bc->PasteAt({4, 8, 0});
    EXPECT_TRUE(Layer("Platforms").HasTile({6, 8, 0}));
    bc->DeleteRegion({4, 8, 0}, {6, 8, 0});
    EXPECT_EQ(Cells("Platforms"), Span({0, 5, 0}, {1, 5, 0}));
    bc->Undo();
    // Undo reverts only the delete, so the three pasted blocks return beside the two at y 5.
    EXPECT_EQ(Cells("Platforms").size(), 5u);
}

}  // namespace
}  // namespace editor_test
