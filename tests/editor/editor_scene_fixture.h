#pragma once
// The real editor scene headless, on the level scenes' fixture (a fresh data folder, the game's
// scenes registered, frames of 0.02 s): "EditorScene" built, and touches injected at exact times
// onto grid cells, the way a finger would press, drag and lift.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/world.h"
#include "levels/catalogue.h"
#include "play/run_scene_fixture.h"

namespace engine {
class Tilemap;
}
namespace vantorra {
class BuildingCreator;
class CanvasPreserver;
}  // namespace vantorra

namespace editor_test {

using run_test::kFrame;

class EditorScene : public run_test::RunScene {
   protected:
    // Builds "EditorScene" and runs its first frame (the controller's start-up).
    void Open();
    // Asks the carrier to edit the own level `name`, then opens the editor.
    void OpenToEdit(const std::string& name);

    // ---- fingers on grid cells (the pointer lands on the cell's centre)
    engine::Vector2 ScreenOf(engine::Vector3Int cell) const;
    engine::Vector2 ScreenOfWorld(engine::Vector3 world) const;
    // Finger 0 goes down on `cell` (or a screen point) and one frame runs.
    void Press(engine::Vector3Int cell);
    void PressAt(engine::Vector2 screen, int finger = 0);
    // Finger 0 moves over every cell from its last one to `cell`, a frame per cell.
    void MoveTo(engine::Vector3Int cell);
    void MoveAt(engine::Vector2 screen, int finger = 0);
    // The finger lifts and one frame runs.
    void Release(int finger = 0);
    // Press, hold for `seconds`, release: a tap (short) or a slow tap (long).
    void Tap(engine::Vector3Int cell, double seconds = 0.05);
    // Press on `from`, move cell by cell to `to`, release.
    void Drag(engine::Vector3Int from, engine::Vector3Int to);

    // ---- the editor's controls, pressed as a finger would (the UI alone sees these presses)
    // Presses the named control (a failure when it cannot be pressed) and runs a frame.
    void Click(std::string_view objectName);
    // Scrolls the palette holding the named button until the button shows.
    void ScrollIntoView(std::string_view objectName);
    void SelectTile(std::string_view assetName);
    void SelectObject(std::string_view templateName);
    const vantorra::BuildingObjectBase& TileEntry(std::string_view assetName) const;

    // ---- what the editor shows
    engine::Tilemap& Layer(std::string_view sceneName) const;
    std::vector<engine::Vector3Int> Cells(std::string_view sceneName) const;
    size_t TilesOnAllLayers() const;
    // The text the named object shows (its own, or a button's caption).
    std::string Label(std::string_view objectName) const;
    // The placed objects under the holder named `name` (the editor's finish line included when
    // asked for by its name).
    std::vector<engine::GameObject*> Placed(std::string_view name) const;
    std::vector<engine::GameObject*> Named(std::string_view name) const;
    float ViewSize() const;
    engine::Vector3 ViewPosition() const;
    // Moves the view (the virtual camera) so `world` is at the centre, and runs a frame.
    void LookAt(engine::Vector3 world);

    vantorra::BuildingCreator* bc = nullptr;

   private:
    engine::Vector2 fingerAt_[2];
    engine::Vector3Int lastCell_;
};

// A row of cells from `from` to `to` inclusive, x then y rising (as the layers list them).
std::vector<engine::Vector3Int> Span(engine::Vector3Int from, engine::Vector3Int to);

}  // namespace editor_test
