// Undo and redo in the editor: the history's steps and groups, and a whole editing session
// (painting, lines, rectangles, erasing, placing, moving, settings, duplicating) undone to the
// start and redone to its end, through the buttons and the keyboard.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "editor/edit_history.h"
#include "editor_scene_fixture.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"

namespace editor_test {
namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector3Int;
using vantorra::EditHistory;
namespace names = vantorra::content::editor_scene;
namespace tiles = vantorra::content::tile_name;

// ---------------------------------------------------------------- the history alone

// Appends its id to a log on Redo, removes its last entry on Undo.
class Logged final : public vantorra::EditAction {
   public:
    // The log is borrowed through a pointer, so the string must outlive any undo or redo of this
    // action. Several actions share one log, which makes the order in which the history runs them
    // visible as text.
    Logged(std::string& log, char id) : log_(&log), id_(id) {}
    // Drops the last letter without checking that it is its own. The log therefore stays right
    // only if actions are undone in the reverse of the order they ran in, and an undo with no redo
    // before it would pop from an empty string.
    void Undo() override { log_->pop_back(); }
    void Redo() override { log_->push_back(id_); }

   private:
    std::string* log_;
    char id_;
};

// Runs the action once through Redo and then hands its ownership to the history. Record must not
// run it again: the logs expected below hold each letter once per Do.
void Do(EditHistory& history, std::string& log, char id) {
    auto action = std::make_unique<Logged>(log, id);
    action->Redo();
    history.Record(std::move(action));
}

TEST(EditHistory, GroupsAreOneStepAndANewStepDropsWhatCouldBeRedone) {
    EditHistory history;
    std::string log;
    EXPECT_FALSE(history.CanUndo());
    // With nothing recorded, Undo reports false and changes nothing. The loop in the capacity test
    // relies on that result to stop.
    EXPECT_FALSE(history.Undo());
    Do(history, log, 'a');
    history.BeginGroup();
    Do(history, log, 'b');
    history.BeginGroup();  // nested: the outer group closes the step
    Do(history, log, 'c');
    history.EndGroup();
    // Still inside the outer group, because the inner EndGroup closed only the nested one. So b, c
    // and d belong to a single step.
    Do(history, log, 'd');
    history.EndGroup();
    history.BeginGroup();  // an empty group leaves no step
    history.EndGroup();
    // The two steps are a alone and b, c, d together. An inner group or an empty group counted on
    // its own would raise the number.
    EXPECT_EQ(history.UndoCount(), 2u);
    // One call undoes three actions: the log shrinks from abcd to a.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(log, "a");
    EXPECT_TRUE(history.CanRedo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(log, "abcd");
    // Undoes the group once more so that a step is waiting to be redone when e is recorded.
    // Without it the CanRedo check below would prove nothing.
    ASSERT_TRUE(history.Undo());
    Do(history, log, 'e');
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(log, "ae");
    // Undo while a group is open closes it first and undoes it.
    history.BeginGroup();
    Do(history, log, 'f');
    // The open group already counts as something to undo, although EndGroup has not been called
    // for it.
    EXPECT_TRUE(history.CanUndo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(log, "ae");
    // Undo has closed the group for good, so no EndGroup follows here.
    EXPECT_FALSE(history.InGroup());
}

TEST(EditHistory, KeepsAtLeastFiveHundredStepsAndDropsTheOldestBeyondItsCapacity) {
    EditHistory history;
    std::string log;
    // The remainder keeps the letters between a and z however long the loop is; the last one, i =
    // 599, gives 599 % 26 = 1, a b.
    for (int i = 0; i < 600; ++i) Do(history, log, static_cast<char>('a' + i % 26));
    EXPECT_GE(history.UndoCount(), 600u);
    EditHistory small(500);
    std::string smallLog;
    // One step more than the capacity of 500, so exactly one has to be dropped.
    for (int i = 0; i < 501; ++i) Do(small, smallLog, 'x');
    EXPECT_EQ(small.UndoCount(), 500u);
    // The body is empty because the call in the condition does the work; it ends at the first Undo
    // that returns false.
    while (small.Undo()) {
    }
    EXPECT_EQ(smallLog, "x") << "the first step is gone; 500 were undone";
}

TEST(EditHistory, CellChangesRememberTheFirstBeforeAndTheLastAfter) {
    engine::World world;
    auto* grid = world.CreateGameObject("Grid")->AddComponent<engine::Grid>();
    auto* map = world.CreateGameObject("Map", grid->transform())->AddComponent<engine::Tilemap>();
    engine::TileBase stone, sand;
    // Set straight on the map, outside the history, so the grey stone is the state that undo has
    // to bring back. The tint is given so that a lost colour shows up as well as a lost tile.
    map->SetTile({{1, 1, 0}, &stone, engine::Color{0.5f, 0.5f, 0.5f, 1.0f}});
    EditHistory history;
    // Both calls fall into one step. Cell 1,1 goes from stone to sand to empty, while cell 2,1
    // goes from empty to sand. The step has to keep stone as the old value of 1,1 and empty as its
    // new one, and the sand between them must not come back either way.
    history.BeginGroup();
    const engine::TileChangeData first[] = {{{1, 1, 0}, &sand}, {{2, 1, 0}, &sand}};
    // ApplyTiles changes the map and records the change in one call, so the test never sets these
    // tiles itself.
    history.ApplyTiles(*map, first);
    const engine::TileChangeData second[] = {{{1, 1, 0}, nullptr}};
    history.ApplyTiles(*map, second);
    history.EndGroup();
    // Only the sand at 2,1 is left.
    EXPECT_EQ(map->tileCount(), 1u);
    ASSERT_TRUE(history.Undo());
    // The count is 1 as before the undo, but for another cell: the stone is back and the sand is
    // gone. That is why the tile and its colour are checked too.
    EXPECT_EQ(map->tileCount(), 1u);
    EXPECT_EQ(map->GetTile({1, 1, 0}), &stone);
    EXPECT_EQ(map->GetColor({1, 1, 0}), (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    ASSERT_TRUE(history.Redo());
    EXPECT_FALSE(map->HasTile({1, 1, 0}));
    EXPECT_EQ(map->GetTile({2, 1, 0}), &sand);
}

// ---------------------------------------------------------------- the editor

class History : public EditorScene {
   protected:
    void SetUp() override { Open(); }
    // The button steps from one mode to the next, so this clicks until the wanted one is reached.
    // The limit of three clicks turns a mode that never comes up into a failed assertion instead
    // of an endless loop.
    void Mode(vantorra::PlaceObjectType mode) {
        for (int i = 0; i < 3 && bc->placeType != mode; ++i) Click(names::kDrawModeBtn);
        ASSERT_EQ(bc->placeType, mode);
    }
    // Everything on the playfield that a save would keep: every cell of every layer, and every
    // active placed object with its place and its colour changer's settings.
    std::string Playfield() const {
        std::ostringstream out;
        for (engine::Tilemap* layer : bc->LevelLayers()) {
            out << layer->gameObject()->name << ":";
            // Only cells inside this box enter the text, so an edit outside it would escape the
            // comparison. Keep the cells used by the tests within it.
            layer->ForEachTileIn(engine::BoundsInt{{-60, -60, 0}, {120, 400, 1}},
                                 [&](Vector3Int cell, const engine::TileBase* tile,
                                     const engine::Color& color, const engine::Matrix4x4& transform) {
                                     // The tile is written as its address, so two texts can be
                                     // compared only within one run. The two matrix entries are
                                     // enough to tell the four quarter turns apart.
                                     out << " " << cell.x << "," << cell.y << "=" << tile << "/" << color.r
                                         << color.g << color.b << "/" << transform.m[0][0]
                                         << transform.m[0][1];
                                 });
            out << "\n";
        }
        for (const engine::Transform* child : bc->stuff->transform()->children()) {
            GameObject* placed = child->gameObject();
            // Objects that are switched off but still exist are left out, so an object the history
            // merely keeps for a later redo does not count as placed.
            if (!placed->activeSelf()) continue;
            const Vector3 at = placed->transform()->position();
            out << placed->name << "@" << at.x << "," << at.y;
            // The settings sit on the first child. The count is checked first because an object
            // may have no child to ask for.
            if (placed->transform()->childCount() > 0)
                if (const auto* changer = placed->transform()
                                              ->GetChild(0)
                                              ->gameObject()
                                              ->GetComponent<vantorra::ColorChanger>())
                    out << " time " << changer->time << " tint " << changer->colorForTint.r;
            out << "\n";
        }
        // The editor's own list has to shrink and grow with the objects, so its size is part of
        // the comparison.
        out << "allStuff " << bc->allStuff.size();
        return out.str();
    }
    // A button that is not found counts as greyed, which also ends the loops that click until a
    // button greys.
    bool Greyed(std::string_view button) const {
        const std::vector<GameObject*> found = Named(button);
        return found.empty() || !found.front()->GetComponent<engine::Button>()->interactable;
    }
};

TEST_F(History, ASessionUndoneToTheStartAndRedoneToItsEnd) {
    const std::string start = Playfield();
    EXPECT_TRUE(Greyed(names::kUndoBtn));
    EXPECT_TRUE(Greyed(names::kRedoBtn));

    SelectTile(tiles::kPlatformBlock);
    Drag({0, 0, 0}, {3, 0, 0});  // a stroke of four cells: one step
    EXPECT_EQ(bc->history().UndoCount(), 1u);
    Mode(vantorra::PlaceObjectType::Line);
    Drag({0, 2, 0}, {4, 2, 0});
    Mode(vantorra::PlaceObjectType::Rectangle);
    Drag({5, 5, 0}, {7, 7, 0});
    Mode(vantorra::PlaceObjectType::Single);
    Click(names::kEraseBtn);
    ASSERT_TRUE(bc->delete_);
    Drag({0, 0, 0}, {1, 0, 0});
    Click(names::kEraseBtn);
    // The stroke, the line, the rectangle and the erasing stroke make four. Changing the mode and
    // switching the eraser on and off add no step.
    EXPECT_EQ(bc->history().UndoCount(), 4u);

    SelectObject("RotateObject");
    Tap({1, 10, 0});
    GameObject* rotator = Placed("RotateObject(Clone)").front();
    // Placing has selected the object already. Clearing the selection makes sure that the press
    // below is what selects it.
    bc->lastObjSelected = nullptr;
    PressAt(ScreenOfWorld({1.2f, 10.1f, 0.0f}));
    ASSERT_EQ(bc->lastObjSelected.get(), rotator);
    MoveAt(ScreenOf({3, 12, 0}));
    Release();
    ASSERT_EQ(rotator->transform()->position(), (Vector3{3.0f, 12.0f, 0.0f}));
    // The four steps so far, one for placing and one for the whole drag.
    EXPECT_EQ(bc->history().UndoCount(), 6u) << "placing and moving";

    SelectObject("ColorChanger");
    Tap({-3, 16, 0});
    GameObject* changer = Placed("ColorChanger(Clone)").front();
    ASSERT_EQ(bc->lastObjSelected.get(), changer);
    Frames(1);
    // A drag of a slider sets the value many times within one press: one step.
    bc->history().BeginGroup();
    for (float t : {0.5f, 1.0f, 2.5f}) bc->ColorChangeTime(t);
    bc->history().EndGroup();
    bc->ChangeTintRed(0.25f);
    // This pointer is read again after everything has been undone and redone, so the component
    // must live through both rather than be created anew.
    const auto* settings =
        changer->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::ColorChanger>();
    ASSERT_FLOAT_EQ(settings->time, 2.5f);
    // Moves the view away from the source, because the duplicate appears at its centre.
    LookAt({4.0f, 30.0f, 0.0f});
    Click(names::kDuplicateBtn);
    ASSERT_EQ(Placed("ColorChanger(Clone)").size(), 2u);
    // Six steps before, then placing the colour changer, the grouped time change, the tint and the
    // duplicate: 6 + 4 = 10.
    EXPECT_EQ(bc->history().UndoCount(), 10u);

    Frames(1);
    const std::string end = Playfield();
    EXPECT_FALSE(Greyed(names::kUndoBtn));
    EXPECT_TRUE(Greyed(names::kRedoBtn));

    // Undo by the button, all the way.
    int undone = 0;
    // The limit of 50 keeps a button that never greys from hanging the test; the count below then
    // fails instead.
    while (!Greyed(names::kUndoBtn) && undone < 50) {
        Click(names::kUndoBtn);
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(Playfield(), start);
    EXPECT_TRUE(Named("ColorChanger(Clone)").empty()) << "an undone placement is no object of the level";
    EXPECT_FALSE(Greyed(names::kRedoBtn));

    while (!Greyed(names::kRedoBtn) && undone-- > 0) Click(names::kRedoBtn);
    // The loop above uses up the count of undone steps, so at most ten clicks, one for each undo,
    // have to reach the end state.
    EXPECT_EQ(Playfield(), end);
    EXPECT_EQ(rotator->transform()->position(), (Vector3{3.0f, 12.0f, 0.0f}));
    EXPECT_FLOAT_EQ(settings->time, 2.5f);
    EXPECT_FLOAT_EQ(settings->colorForTint.r, 0.25f);
}

TEST_F(History, AnErasedPortalComesBackWithItsExitAndTheKeysUndoAndRedo) {
    SelectObject("Portal");
    Tap({3, 3, 0});
    GameObject* portal = Placed("Portal(Clone)").front();
    // Kept as a bare address to compare after the undo, which must bring back this exit and not a
    // new one.
    const GameObject* exit =
        portal->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::Portal>()->endPortal.get();
    ASSERT_NE(exit, nullptr);
    Click(names::kEraseBtn);
    Tap({3, 3, 0});
    Frames(1);
    ASSERT_TRUE(Named("Portal(Clone)").empty());
    ASSERT_TRUE(Named("PortalEnd(Clone)").empty());

    // The key carries the unscaled time, and two frames run before anything is checked.
    auto key = [&](engine::KeyCode code) {
        engine::InputSystem::Current().KeyPress(engine::Time::unscaledTime, code);
        Frames(2);
    };
    key(engine::KeyCode::Undo);
    ASSERT_EQ(Placed("Portal(Clone)").size(), 1u);
    EXPECT_EQ(Placed("Portal(Clone)").front(), portal) << "the very object, with its settings";
    EXPECT_EQ(Named("PortalEnd(Clone)").size(), 1u);
    EXPECT_EQ(
        portal->transform()->GetChild(0)->gameObject()->GetComponent<vantorra::Portal>()->endPortal.get(),
        exit);
    // The list holds the portal alone; its exit is not counted in it.
    EXPECT_EQ(bc->allStuff.size(), 1u);
    key(engine::KeyCode::Redo);
    EXPECT_TRUE(Named("Portal(Clone)").empty());
    EXPECT_TRUE(Named("PortalEnd(Clone)").empty());
    EXPECT_TRUE(bc->allStuff.empty());
    // The first undo takes back the erasing that was just redone, the second the placing.
    key(engine::KeyCode::Undo);
    key(engine::KeyCode::Undo);  // the placing
    EXPECT_TRUE(Named("Portal(Clone)").empty());
    EXPECT_TRUE(Named("PortalEnd(Clone)").empty());
    // Two undos empty the history, so choosing the palette entry and switching to erasing were not
    // recorded.
    EXPECT_FALSE(bc->history().CanUndo());
}

TEST_F(History, ClearingThePlayfieldForgetsTheHistory) {
    SelectTile(tiles::kPlatformBlock);
    Drag({0, 0, 0}, {2, 0, 0});
    // Makes sure there is something to forget before the map is cleared.
    ASSERT_TRUE(bc->history().CanUndo());
    bc->ClearMap();
    Frames(1);
    // Clearing is not a step of its own: it cannot be undone, and the strokes before it are
    // dropped as well.
    EXPECT_FALSE(bc->history().CanUndo());
    EXPECT_TRUE(Greyed(names::kUndoBtn));
    EXPECT_EQ(TilesOnAllLayers(), 0u);
}

}  // namespace
}  // namespace editor_test
