/*
 * Drives the editor scene frame by frame for the tests: it loads the scene, sends touches to the
 * input system, presses controls and reads back tiles, objects, labels and the view. Opening comes
 * first, because it fills the controller pointer through which the placed objects, the layer list
 * and the view are read. Cells become screen points through the main camera, so a touch lands
 * where the present view shows the cell. Each press, move and lift runs a frame, which lets the
 * editor handle it before the next one. A press on a cell is remembered, and the moves of a drag
 * step on from there.
 */
#include "editor_scene_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "content/editor_scene.h"
#include "content/tile_catalogue.h"
#include "editor/building_creator.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "shell/canvas_preserver.h"

namespace editor_test {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using engine::Vector3Int;

// The corners may come in either order. Y is the outer loop, so (1,1) to (0,0) gives (0,0), (1,0),
// (0,1), (1,1); z is set to 0 whatever the corners hold.
std::vector<Vector3Int> Span(Vector3Int from, Vector3Int to) {
    std::vector<Vector3Int> cells;
    for (int y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y)
        for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x) cells.push_back({x, y, 0});
    return cells;
}

// Each call replaces the scene, so objects and the controller from an earlier one must not be used
// afterwards. A failed assertion leaves only this function; the caller goes on.
void EditorScene::Open() {
    world.LoadSceneNow(vantorra::content::kEditorScene);
    Frames(1);
    GameObject* manager = GameObject::Find(vantorra::content::editor_scene::kManager);
    ASSERT_NE(manager, nullptr);
    bc = manager->GetComponent<vantorra::BuildingCreator>();
    ASSERT_NE(bc, nullptr);
}

void EditorScene::OpenToEdit(const std::string& name) {
    vantorra::CanvasPreserver& carrier = Carrier();
    // The request has to be on the carrier before the scene opens, since the editor takes it up
    // during its start-up and clears the flag.
    carrier.isEditLevel = true;
    carrier.levelName = name;
    Open();
}

// ---------------------------------------------------------------- fingers

Vector2 EditorScene::ScreenOfWorld(Vector3 point) const {
    // Throws instead of asserting, because a fatal gtest assertion cannot be used in a function
    // that returns a value.
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) throw std::runtime_error("no main camera");
    return camera->WorldToScreenPoint(point).xy();
}

Vector2 EditorScene::ScreenOf(Vector3Int cell) const {
    // Half a unit is added to reach the centre: cell (2,-3) is touched at (2.5,-2.5), well away
    // from its neighbours.
    return ScreenOfWorld({static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f, 0.0f});
}

void EditorScene::PressAt(Vector2 screen, int finger) {
    // The event is stamped a millisecond after the present clock, so it falls within the frame
    // that runs next.
    engine::InputSystem::Current().Press(engine::Time::unscaledTime + 0.001, screen, finger);
    fingerAt_[finger] = screen;
    Frames(1);
}

void EditorScene::Press(Vector3Int cell) {
    // MoveTo steps on from this cell. PressAt does not set it, so a move by cells needs a press by
    // cell first.
    lastCell_ = cell;
    PressAt(ScreenOf(cell));
}

void EditorScene::MoveAt(Vector2 screen, int finger) {
    engine::InputSystem::Current().Move(engine::Time::unscaledTime + 0.001, screen, finger);
    fingerAt_[finger] = screen;
    Frames(1);
}

void EditorScene::MoveTo(Vector3Int cell) {
    // Through the cells between, as a finger sliding over the screen enters them.
    while (lastCell_ != cell) {
        // Both axes step together until one arrives: (0,0) to (3,1) passes (1,1), (2,1), (3,1) in
        // three frames. Both cells must share their z, because only x and y are stepped while the
        // loop compares whole cells.
        Vector3Int step = lastCell_;
        if (step.x != cell.x) step.x += cell.x > step.x ? 1 : -1;
        if (step.y != cell.y) step.y += cell.y > step.y ? 1 : -1;
        lastCell_ = step;
        MoveAt(ScreenOf(step));
    }
}

void EditorScene::Release(int finger) {
    engine::InputSystem::Current().Release(engine::Time::unscaledTime + 0.001, finger);
    Frames(1);
}

void EditorScene::Tap(Vector3Int cell, double seconds) {
    Press(cell);
    // The hold comes on top of the frame that Press has already run, so the finger is down a frame
    // longer than asked.
    world.StepSeconds(seconds, kFrame);
    Release();
}

void EditorScene::Drag(Vector3Int from, Vector3Int to) {
    Press(from);
    MoveTo(to);
    Release();
}

// ---------------------------------------------------------------- controls

void EditorScene::Click(std::string_view objectName) {
    // The base class is named because this method hides its Click. On failure the assertion
    // returns before the frame runs.
    ASSERT_TRUE(RunScene::Click(objectName)) << objectName << " could not be pressed";
    Frames(1);
}

void EditorScene::ScrollIntoView(std::string_view objectName) {
    GameObject* button = GameObject::Find(objectName);
    ASSERT_NE(button, nullptr) << objectName;
    auto* scroll = button->GetComponentInParent<engine::ScrollRect>();
    // A button outside a scrolling palette needs no scrolling.
    if (!scroll) return;
    const engine::RectTransform* viewport = scroll->GetComponent<engine::RectTransform>();
    // A finger would scroll the palette until the button shows; the test jumps there.
    for (int step = 0; step <= 20; ++step) {
        // Runs from 1, the top, down to 0 in steps of 0.05, so step 5 stands at 0.75. The loop
        // ends as soon as the button's centre is inside the viewport, which is enough for a press.
        scroll->SetVerticalNormalizedPosition(1.0f - static_cast<float>(step) / 20.0f);
        Frames(1);  // the layout places the content
        if (viewport->ContainsScreenPoint(engine::ui_testing::CenterOf(objectName))) return;
    }
    FAIL() << objectName << " never scrolls into view";
}

void EditorScene::SelectTile(std::string_view assetName) {
    // The overlay button toggles, so it is pressed only while the build overlay is hidden;
    // otherwise it would close what is needed.
    if (!Shown(vantorra::content::editor_scene::kBuildOverlay))
        Click(vantorra::content::editor_scene::kOverlayBtn);
    if (!Shown(vantorra::content::editor_scene::kTilePalette))
        Click(vantorra::content::editor_scene::kBlocksTab);
    const std::string name = vantorra::content::editor_scene::TileButtonName(assetName);
    ScrollIntoView(name);
    Click(name);
}

void EditorScene::SelectObject(std::string_view templateName) {
    // Unlike SelectTile this does not open the build overlay, which must already be showing.
    if (!Shown(vantorra::content::editor_scene::kObjectPalette))
        Click(vantorra::content::editor_scene::kObjectsTab);
    const std::string name = vantorra::content::editor_scene::ObjectButtonName(templateName);
    ScrollIntoView(name);
    Click(name);
}

const vantorra::BuildingObjectBase& EditorScene::TileEntry(std::string_view assetName) const {
    for (const vantorra::BuildingObjectBase& entry : vantorra::content::TileCatalogue())
        if (entry.name == assetName) return entry;
    throw std::runtime_error("no tile entry " + std::string(assetName));
}

// ---------------------------------------------------------------- what is shown

engine::Tilemap& EditorScene::Layer(std::string_view sceneName) const {
    // Templates are passed over, and so are objects that share the name but carry no tilemap; the
    // first match wins.
    for (GameObject* go : world.objects())
        if (go->name == sceneName && !go->IsTemplate())
            if (auto* map = go->GetComponent<engine::Tilemap>()) return *map;
    throw std::runtime_error("no layer " + std::string(sceneName));
}

std::vector<Vector3Int> EditorScene::Cells(std::string_view sceneName) const {
    std::vector<Vector3Int> cells;
    const engine::Tilemap& map = Layer(sceneName);
    map.ForEachTileIn(map.cellBounds(), [&](Vector3Int cell, auto&&...) { cells.push_back(cell); });
    return cells;
}

size_t EditorScene::TilesOnAllLayers() const {
    size_t count = 0;
    for (engine::Tilemap* map : bc->LevelLayers()) count += map->tileCount();
    return count;
}

std::string EditorScene::Label(std::string_view objectName) const {
    return engine::ui_testing::Label(objectName);
}

std::vector<GameObject*> EditorScene::Named(std::string_view name) const {
    std::vector<GameObject*> out;
    for (GameObject* go : world.objects())
        if (go->name == name && !go->IsTemplate()) out.push_back(go);
    return out;
}

std::vector<GameObject*> EditorScene::Placed(std::string_view name) const {
    std::vector<GameObject*> out;
    // Only direct children of the holder count. A portal's exit, for one, is looked up with Named.
    for (GameObject* go : Named(name))
        if (bc->stuff && go->transform()->parent() == bc->stuff->transform()) out.push_back(go);
    return out;
}

float EditorScene::ViewSize() const { return bc->cvCam->orthographicSize; }

Vector3 EditorScene::ViewPosition() const { return bc->cvCam->transform()->position(); }

void EditorScene::LookAt(Vector3 point) {
    // The view's own z is kept, so only the sideways and vertical position changes.
    const Vector3 at = ViewPosition();
    bc->cvCam->transform()->SetPosition({point.x, point.y, at.z});
    Frames(1);
}

}  // namespace editor_test
