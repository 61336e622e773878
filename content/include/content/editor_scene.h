#pragma once
// The level editor's scene "EditorScene": the 22 tilemap layers and the preview layer, the object
// holder with the editor's finish line, the start marker, the whole run rig of the level scenes
// for test play (inactive while editing), and the editor's canvas: the build overlay (tools, brush,
// layer choice, palettes, object settings panels) and the edit overlay (save, load, clear, level
// settings), with the failure and saving panels.
//
// The carrier ("CanvasHolder") asks for a level to edit with `isEditLevel` and `levelName`; without
// one the editor opens a new level. A game started straight into the editor makes the carrier.

#include <string>
#include <string_view>

namespace vantorra::content {

inline constexpr const char* kEditorScene = "EditorScene";

// Object names of the editor (tests and the scene's wiring use them).
namespace editor_scene {
inline constexpr const char* kManager = "EditorManager";  // carries BuildingCreator
inline constexpr const char* kCanvas = "EditorCanvas";
inline constexpr const char* kPreviewLayer = "PreviewMap";
inline constexpr const char* kStartMarker = "PlayerHolder";
// Top bar
inline constexpr const char* kHomeBtn = "EditorHomeBtn";
inline constexpr const char* kMusicBtn = "EditorMusicBtn";
inline constexpr const char* kOverlayBtn = "OverlayBtn";
inline constexpr const char* kLevelNameTxt = "LvlNameTxt";
// Build overlay: tools
inline constexpr const char* kBuildOverlay = "BuildOverlay";
inline constexpr const char* kDrawModeBtn = "DrawModeBtn";
inline constexpr const char* kEraseBtn = "EraseBtn";
inline constexpr const char* kDeselectBtn = "DeselectBtn";
inline constexpr const char* kGroupBtn = "GroupBtn";
inline constexpr const char* kLayerBtn = "LayerBtn";
inline constexpr const char* kBrushBtn = "BrushBtn";
inline constexpr const char* kDuplicateBtn = "DuplicateBtn";
inline constexpr const char* kZoomInBtn = "ZoomInBtn";
inline constexpr const char* kZoomOutBtn = "ZoomOutBtn";
inline constexpr const char* kLayerSelectedTxt = "LayerSelectedTxt";
inline constexpr const char* kLayerPnl = "LayerPnl";
inline constexpr const char* kBrushPnl = "BrushPnl";
inline constexpr const char* kRotateBtn = "RotateBtn";
inline constexpr const char* kRotationField = "RotationField";
inline constexpr const char* kScaleXField = "ScaleXField";
inline constexpr const char* kScaleYField = "ScaleYField";
inline constexpr const char* kOffsetXField = "OffsetXField";
inline constexpr const char* kOffsetYField = "OffsetYField";
// Build overlay: palettes
inline constexpr const char* kPaletteDrawer = "PaletteDrawer";
inline constexpr const char* kPaletteToggleBtn = "PaletteToggleBtn";
inline constexpr const char* kPaletteCloseBtn = "PaletteCloseBtn";
inline constexpr const char* kBlocksTab = "BlocksTab";
inline constexpr const char* kObjectsTab = "ObjectsTab";
inline constexpr const char* kTilePalette = "BuildBlocksPnl";
inline constexpr const char* kObjectPalette = "BuildStuffPnl";
// The palette button of a tile entry or an object entry.
std::string TileButtonName(std::string_view assetName);
std::string ObjectButtonName(std::string_view templateName);
// Edit overlay and panels
inline constexpr const char* kEditOverlay = "EditOverlay";
inline constexpr const char* kSaveBtn = "SaveBtn";
inline constexpr const char* kSaveExitBtn = "SaveExitBtn";
inline constexpr const char* kLoadBtn = "LoadBtn";
inline constexpr const char* kClearTilesBtn = "ClearTilesBtn";
inline constexpr const char* kClearAllBtn = "ClearAllBtn";
inline constexpr const char* kLevelSettingsBtn = "LevelSettingsBtn";
inline constexpr const char* kLevelSettingsPnl = "LevelSettingsPnl";
inline constexpr const char* kFailPnl = "FailPnl";
inline constexpr const char* kFailTxt = "FailTxt";
inline constexpr const char* kFailOkBtn = "FailOkBtn";
inline constexpr const char* kLoadingPnl = "LoadingPnl";
inline constexpr const char* kConfirmSuffix = "ConfirmPnl";  // "ClearTilesConfirmPnl", ...
inline constexpr const char* kConfirmYesSuffix = "YesBtn";   // "ClearTilesYesBtn", ...
}  // namespace editor_scene

// Registers "EditorScene".
void RegisterEditorScene();

// Prepares opening the own level `levelName` in the editor (the game's --edit): checks that its
// file exists in the own levels and remembers the name, so that the next "EditorScene" built
// asks for it through the carrier. Returns the scene to load. Throws LevelFileError with a message
// for the player when the name cannot be a level name or there is no such own level.
std::string PrepareEditLevel(const std::string& levelName);

}  // namespace vantorra::content
