// The parts of the editor's canvas "EditorCanvas", each wiring the controls it makes into the
// editor controller. Internal to content/.
#pragma once

namespace engine {
class GameObject;
}
namespace vantorra {
class BuildingCreator;
}

namespace vantorra::content::editor_canvas {

// The whole canvas: top bar, build and edit overlays, and the panels over them. Returns the
// canvas object (the controller's `Canvas`).
engine::GameObject* BuildEditorCanvas(BuildingCreator& creator);

// The build overlay's left tool column, the brush and layer panels and the object settings
// cards (editor_scene_tools.cpp).
void BuildTools(BuildingCreator& creator, engine::GameObject* overlay);
// The palette drawer with the tile palette and the object palette (editor_scene_palette.cpp).
void BuildPalettes(BuildingCreator& creator, engine::GameObject* overlay);

// The ring around the selected placed object and the frame around the selected palette entry
// (editor_scene_marks.cpp).
void AddSelectionMarks(BuildingCreator& creator, engine::GameObject* canvasRoot);

}  // namespace vantorra::content::editor_canvas
