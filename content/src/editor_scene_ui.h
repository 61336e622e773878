// The parts of the editor's canvas "EditorCanvas", each wiring the controls it makes into the
// editor controller. Internal to content/.
#pragma once

#include <functional>

namespace engine {
class GameObject;
}
namespace vantorra {
class BuildingCreator;
class InGameManager;
}  // namespace vantorra

namespace vantorra::content::editor_canvas {

// The whole canvas: top bar, build and edit overlays, and the panels over them. Returns the
// canvas object (the controller's `Canvas`).
engine::GameObject* BuildEditorCanvas(BuildingCreator& creator);

// The build overlay's left tool column, the brush and layer panels and the object settings
// cards (editor_scene_tools.cpp).
void BuildTools(BuildingCreator& creator, engine::GameObject* overlay);
// The palette drawer with the tile palette and the object palette (editor_scene_palette.cpp).
void BuildPalettes(BuildingCreator& creator, engine::GameObject* overlay);

// The level settings card (a modal panel of `root`), the panel that says a level would be too
// short, and the start point panel over the palette (editor_scene_level.cpp).
engine::GameObject* BuildLevelSettings(BuildingCreator& creator, engine::GameObject* root);
engine::GameObject* BuildLengthFailPanel(engine::GameObject* root);
engine::GameObject* BuildStartPanel(BuildingCreator& creator, engine::GameObject* overlay,
                                    engine::GameObject* lengthFail);
// The start point button's action: toggles the panel; opening it closes the palette drawer.
std::function<void()> OpenStartPanel(engine::GameObject* startPanel, engine::GameObject* buildOverlay);

// The music view "MusicCanvas" with its MusicGuides and the mark line on the editor's camera
// (editor_scene_music.cpp). Needs the controller's canvas, camera and start marker set.
engine::GameObject* BuildMusicView(BuildingCreator& creator, InGameManager& run);

// Test play's side of the run rig: the test's pause panel content, the "TEST PLAY" tag, the
// player's lead for the run controller, and the editor's world objects a test hides
// (editor_scene_test_play.cpp). Runs once the whole editor is built.
void WireTestPlay(BuildingCreator& creator, InGameManager& run);

// The ring around the selected placed object and the frame around the selected palette entry
// (editor_scene_marks.cpp).
void AddSelectionMarks(BuildingCreator& creator, engine::GameObject* canvasRoot);

}  // namespace vantorra::content::editor_canvas
