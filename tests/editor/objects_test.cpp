// Placed objects in the editor: placing on release, switchers taking the brush rotation, portals
// with their exits, selecting and dragging, erasing, duplicating, and the settings card that
// follows the selection.
#include <gtest/gtest.h>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor/palette_buttons.h"
#include "editor_scene_fixture.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3;
namespace names = vantorra::content::editor_scene;

// Drives the editor by presses, drags and button clicks, then checks the objects that result, the
// selection and the settings card. A tap places the chosen palette entry on empty space, while a
// press on a placed object selects it, or erases it in erase mode. The tests share that pattern:
// choose an entry, tap a cell, then find the object by its name with the (Clone) suffix. Settings
// are read from the first child of a placed object, so SettingsOf needs an object that has one.
class Objects : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    // A wrong count is reported but does not stop the test. With no match the result is null, and
    // with several it is the first, so a caller that goes on to use it depends on the object being
    // there.
    GameObject* Only(std::string_view name) {
        const std::vector<GameObject*> found = Placed(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? nullptr : found.front();
    }
    static GameObject* SettingsOf(GameObject* placed) {
        return placed->transform()->GetChild(0)->gameObject();
    }
};

TEST_F(Objects, ATapOnEmptySpacePlacesTheObjectOnRelease) {
    SelectObject("ZoomObject");
    Press({2, 3, 0});
    EXPECT_TRUE(Placed("ZoomObject(Clone)").empty()) << "nothing while the finger is down";
    world.StepSeconds(0.05, kFrame);
    Release();
    GameObject* zoomer = Only("ZoomObject(Clone)");
    ASSERT_NE(zoomer, nullptr);
    EXPECT_EQ(zoomer->transform()->position(), (Vector3{2.0f, 3.0f, 0.0f}));  // the cell's corner
    // Placing also selects the new object, so its settings can be edited at once.
    EXPECT_EQ(bc->lastObjSelected.get(), zoomer);
    ASSERT_EQ(bc->allStuff.size(), 1u);
    // A long press placed later still places.
    Tap({-3, 9, 0}, 0.8);
    // This press lasted 0.8 seconds and the first one 0.05; both place exactly one object.
    EXPECT_EQ(Placed("ZoomObject(Clone)").size(), 2u);
    EXPECT_EQ(bc->allStuff.size(), 2u);
}

TEST_F(Objects, OnlySwitchersTakeTheBrushRotation) {
    // Set once and left in force for all three placings, so the different angles below come from
    // the kind of object and not from the brush.
    bc->RotateBtn(90.0f);
    ASSERT_FLOAT_EQ(bc->rotation, 90.0f);
    SelectObject("Switcher3Holder");
    // The taps are spread over separate cells, because a press on an object already placed would
    // select it instead of placing another.
    Tap({0, 2, 0});
    SelectObject("ColorChanger");
    Tap({0, 8, 0});
    SelectObject("Portal");
    Tap({-3, 5, 0});  // the left half: the colour changer's card covers the right
    EXPECT_FLOAT_EQ(Only("Switcher3Holder(Clone)")->transform()->eulerZ(), 90.0f);
    EXPECT_FLOAT_EQ(Only("ColorChanger(Clone)")->transform()->eulerZ(), 0.0f);
    EXPECT_FLOAT_EQ(Only("Portal(Clone)")->transform()->eulerZ(), 0.0f);
}

TEST_F(Objects, APortalComesWithItsExitAndErasingRemovesBothButNeverTheFinishLine) {
    SelectObject("Portal");
    Tap({3, 3, 0});
    GameObject* portal = Only("Portal(Clone)");
    ASSERT_NE(portal, nullptr);
    const GameObject* exit = SettingsOf(portal)->GetComponent<vantorra::Portal>()->endPortal.get();
    ASSERT_NE(exit, nullptr);
    // The exit stands at the top level, beside the portal, outside the placed objects.
    EXPECT_EQ(exit->transform()->root()->transform()->parent(), nullptr);
    // The exit appears five to the left of the portal and three above it: from 3,3 that is 3 - 5 =
    // -2 and 3 + 3 = 6.
    EXPECT_EQ(exit->transform()->position(), (Vector3{-2.0f, 6.0f, 0.0f}));
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 1u);

    Click(names::kEraseBtn);
    Tap({3, 3, 0});
    Frames(1);
    EXPECT_TRUE(Named("Portal(Clone)").empty());
    EXPECT_TRUE(Named("PortalEnd(Clone)").empty());
    EXPECT_TRUE(bc->allStuff.empty());
    // The selection must be dropped with the object, or the settings card would still follow
    // something erased.
    EXPECT_FALSE(bc->lastObjSelected);

    // The finish line stays however often it is tapped in erase mode.
    ASSERT_GT(bc->levelSize, 0.0f);
    // The view has to move first, since the screen point worked out next depends on where the
    // camera looks.
    LookAt({0.0f, bc->levelSize, 0.0f});
    // Used for both presses on the line, which works as long as the view does not move between
    // them.
    const engine::Vector2 onTheLine = ScreenOfWorld({0.3f, bc->levelSize, 0.0f});
    PressAt(onTheLine);
    Release();
    Frames(1);
    ASSERT_EQ(Placed("FinishLine(Clone)").size(), 1u);
    EXPECT_FLOAT_EQ(Placed("FinishLine(Clone)").front()->transform()->position().y, bc->levelSize);
    // Outside erase mode, pressing the finish line drags nothing, not even the selected object.
    Click(names::kEraseBtn);
    SelectObject("Pulser");
    // Five cells below the line, which keeps the object in the same view but clear of the press
    // point.
    Tap({-4, static_cast<int>(bc->levelSize) - 5, 0});
    GameObject* pulser = Only("Pulser(Clone)");
    const Vector3 at = pulser->transform()->position();
    // The pulser is still the selected object here, so a drag that simply moved the selection
    // would carry it along.
    PressAt(onTheLine);
    MoveAt(ScreenOf({3, static_cast<int>(bc->levelSize) - 3, 0}));
    Release();
    EXPECT_EQ(pulser->transform()->position(), at);
    // The Pulser entry is still chosen, so a press taken for empty space would have placed a
    // second one on release.
    EXPECT_EQ(Placed("Pulser(Clone)").size(), 1u) << "the press took the finish line, not empty space";
    EXPECT_FLOAT_EQ(Placed("FinishLine(Clone)").front()->transform()->position().y, bc->levelSize);
    Click(names::kEraseBtn);
    // A tap on empty space while erasing places nothing.
    Tap({5, static_cast<int>(bc->levelSize) - 6, 0});
    EXPECT_TRUE(Named("Portal(Clone)").empty());
}

TEST_F(Objects, APressedObjectIsSelectedAndDraggedCellByCell) {
    SelectObject("RotateObject");
    Tap({1, 1, 0});
    GameObject* rotator = Only("RotateObject(Clone)");
    // Placing selected the object, so the selection is cleared to show that the press alone sets
    // it, before any move.
    bc->lastObjSelected = nullptr;
    // The finger lands on the marker's trigger band, along the object's row.
    PressAt(ScreenOfWorld({1.2f, 1.1f, 0.0f}));
    EXPECT_EQ(bc->lastObjSelected.get(), rotator);
    // The position is checked after each move while the finger is still down, so the object has to
    // follow every cell and not just jump to the last one on release.
    for (engine::Vector3Int cell : {engine::Vector3Int{2, 2, 0}, {3, 3, 0}, {3, 4, 0}}) {
        MoveAt(ScreenOf(cell));
        EXPECT_EQ(rotator->transform()->position(),
                  (Vector3{static_cast<float>(cell.x), static_cast<float>(cell.y), 0.0f}));
    }
    EXPECT_EQ(rotator->transform()->position(), (Vector3{3.0f, 4.0f, 0.0f}));
    Release();
    EXPECT_EQ(Placed("RotateObject(Clone)").size(), 1u) << "the release places nothing new";
    EXPECT_EQ(rotator->transform()->position(), (Vector3{3.0f, 4.0f, 0.0f}));
}

TEST_F(Objects, TheSettingsCardFollowsTheSelectedObject) {
    SelectObject("ColorChanger");
    Tap({0, 6, 0});
    GameObject* changer = Only("ColorChanger(Clone)");
    auto* settings = SettingsOf(changer)->GetComponent<vantorra::ColorChanger>();
    // Written straight to the component and not through the sliders, so the card can only show
    // these values if it reads them from the selected object.
    settings->colorForBackground = {0.2f, 0.4f, 0.6f, 1.0f};
    // Only this switch is changed. The two icons must then differ, which shows that each follows
    // its own flag.
    settings->changeTint = false;
    Frames(2);
    EXPECT_EQ(bc->objSettingsSelected, vantorra::ObjectedSettingsSelected::ColorChanger);
    EXPECT_TRUE(Shown("ColorChangerPnl"));
    EXPECT_FALSE(Shown("CamZoomPnl"));
    EXPECT_FLOAT_EQ(bc->objColorGreenSlider->value(), 0.4f);
    EXPECT_NEAR(bc->PreviewColorImg->color.b, 0.6f, 1e-6f);
    EXPECT_TRUE(bc->changeColor);
    EXPECT_FALSE(bc->changeTint);
    EXPECT_TRUE(Shown("ChangeColorIcon"));
    EXPECT_FALSE(Shown("ChangeTintIcon"));
    EXPECT_TRUE(Shown(names::kDuplicateBtn));

    SelectObject("ZoomObject");
    // Placing a zoom object selects it, so the card has to change without a separate press.
    Tap({0, 10, 0});
    Frames(1);
    EXPECT_TRUE(Shown("CamZoomPnl"));
    EXPECT_FALSE(Shown("ColorChangerPnl"));
    // Compared with the editor's own value, so the test does not depend on what the default
    // magnitude is.
    EXPECT_FLOAT_EQ(bc->magnitudeSlider->value(), bc->zoomMagnitude);

    // The tile palette shows no card.
    Click(names::kBlocksTab);
    Frames(1);
    // The zoom object was never erased; changing the tab alone is enough to close its card and
    // hide the duplicate button.
    EXPECT_EQ(bc->objSettingsSelected, vantorra::ObjectedSettingsSelected::Default);
    EXPECT_FALSE(Shown("CamZoomPnl"));
    EXPECT_FALSE(Shown(names::kDuplicateBtn));
}

TEST_F(Objects, ADuplicateAppearsAtTheCentreOfTheViewWithTheSameSettings) {
    SelectObject("ColorChanger");
    Tap({-2, 7, 0});
    GameObject* source = Only("ColorChanger(Clone)");
    auto* settings = SettingsOf(source)->GetComponent<vantorra::ColorChanger>();
    settings->colorForTint = {0.9f, 0.1f, 0.3f, 1.0f};
    settings->time = 1.25f;
    // Moves the view centre to 4,20, well away from the source at -2,7, so the copy's place can
    // only come from the view.
    LookAt({4.0f, 20.0f, 0.0f});
    Click(names::kDuplicateBtn);
    const std::vector<GameObject*> changers = Placed("ColorChanger(Clone)");
    ASSERT_EQ(changers.size(), 2u);
    // The order of the found objects is not relied on: whichever is not the source is the copy.
    GameObject* copy = changers[0] == source ? changers[1] : changers[0];
    EXPECT_EQ(copy->transform()->position(), (Vector3{4.0f, 20.0f, 0.0f}));
    const auto* copied = SettingsOf(copy)->GetComponent<vantorra::ColorChanger>();
    EXPECT_EQ(copied->colorForTint, settings->colorForTint);
    EXPECT_FLOAT_EQ(copied->time, 1.25f);
    // The copy takes over the selection, so later changes go to it and leave the source alone.
    EXPECT_EQ(bc->lastObjSelected.get(), copy);
    EXPECT_EQ(bc->allStuff.size(), 2u);

    // A duplicated portal leads to the same exit.
    SelectObject("Portal");
    Tap({2, 22, 0});
    // Duplicates the portal placed just before, since placing selected it.
    Click(names::kDuplicateBtn);
    const std::vector<GameObject*> portals = Placed("Portal(Clone)");
    ASSERT_EQ(portals.size(), 2u);
    EXPECT_EQ(SettingsOf(portals[0])->GetComponent<vantorra::Portal>()->endPortal.get(),
              SettingsOf(portals[1])->GetComponent<vantorra::Portal>()->endPortal.get());
    // Two portals share one exit, so duplicating must copy the link and not create another exit.
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 1u);
}

TEST_F(Objects, TheObjectPaletteSelectionDropsTheTileSelectionAndTheOtherWayRound) {
    SelectObject("Pulser");
    ASSERT_TRUE(bc->selectedTemplate.has_value());
    EXPECT_TRUE(bc->hasSelectedTemplate);
    EXPECT_TRUE(Shown("SelectIcon"));
    // The tile buttons are on another tab, so it is opened before a tile is chosen.
    Click(names::kBlocksTab);
    SelectTile("Spike");
    EXPECT_FALSE(bc->selectedTemplate.has_value());
    EXPECT_FALSE(bc->objTemplate);
    EXPECT_FALSE(bc->hasSelectedTemplate);
    SelectObject("Pulser");
    EXPECT_FALSE(bc->selectedObj.has_value());
    // Choosing an object also has to clear the tile preview, or the old tile would still hang
    // under the pointer.
    EXPECT_TRUE(Cells(names::kPreviewLayer).empty());
    Click(names::kDeselectBtn);
    EXPECT_FALSE(Shown("SelectIcon"));
}

TEST_F(Objects, EveryPaletteButtonCarriesAnEntryOfTheCatalogueLists) {
    size_t tiles = 0, objects = 0;
    for (GameObject* go : world.objects()) {
        if (const auto* tile = go->GetComponent<vantorra::BuildingButtonHandler>()) {
            ++tiles;
            // Looked up by name and then compared by tile, so a button with a listed name but a
            // different tile fails as well.
            const auto* found = vantorra::FindTileEntryByName(bc->objectTiles, tile->item.name);
            ASSERT_NE(found, nullptr) << tile->item.name;
            EXPECT_EQ(found->tileBase, tile->item.tileBase);
        }
        if (const auto* object = go->GetComponent<vantorra::ObjButtonHandler>()) {
            ++objects;
            // Objects are matched by the address of their template, not by name, so an equal copy
            // of a template would not count as listed.
            bool listed = false;
            for (const vantorra::ObjBase& entry : bc->objectBaseObjects)
                listed |= entry.objTemplate.get() == object->obj.objTemplate.get();
            EXPECT_TRUE(listed) << object->obj.name;
        }
    }
    // Every button is known to be listed by now. Equal counts add that an entry can lack a button
    // only if another entry has two.
    EXPECT_EQ(tiles, bc->objectTiles.size());
    EXPECT_EQ(objects, bc->objectBaseObjects.size());
}

}  // namespace
}  // namespace editor_test
