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
inline constexpr const char* kHideLayerBtn = "HideLayerBtn";  // hides or shows the target layer
inline constexpr const char* kNextLayerBtn = "NextLayerBtn";  // the next layer choice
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
// Top bar: test play and the start point panel
inline constexpr const char* kTestPlayBtn = "TestPlayBtn";
inline constexpr const char* kStartPointBtn = "StartPointBtn";
// Undo and redo (greyed out while there is nothing to undo or redo)
inline constexpr const char* kUndoBtn = "UndoBtn";
inline constexpr const char* kRedoBtn = "RedoBtn";
// The offer to restore the recovery file ("RecoveryConfirmPnl", its "RecoveryYesBtn")
inline constexpr const char* kRecoveryPnl = "RecoveryConfirmPnl";
inline constexpr const char* kRecoveryYesBtn = "RecoveryYesBtn";
// Level settings (a modal card of the edit overlay)
inline constexpr const char* kLevelNameField = "LvlNameField";
inline constexpr const char* kUserNameField = "UserNameField";
inline constexpr const char* kCommentField = "CommentField";
inline constexpr const char* kDifficultySlider = "DifficultySlider";
inline constexpr const char* kBackRedSlider = "BackRedSlider";
inline constexpr const char* kBackGreenSlider = "BackGreenSlider";
inline constexpr const char* kBackBlueSlider = "BackBlueSlider";
inline constexpr const char* kBackColorResetBtn = "BackColorResetBtn";
inline constexpr const char* kBackgroundBtnPrefix = "BackgroundBtn";  // "BackgroundBtn1" to "BackgroundBtn3"
inline constexpr const char* kLevelSettingsDoneBtn = "LevelSettingsCloseBtn";
// The start point and the level's length (a panel over the palette)
inline constexpr const char* kStartPnl = "StartPnl";
inline constexpr const char* kStartHeightSlider = "StartHeightSlider";
inline constexpr const char* kStartDownBtn = "StartDownBtn";
inline constexpr const char* kStartUpBtn = "StartUpBtn";
inline constexpr const char* kStartSidewaysSlider = "StartSidewaysSlider";
inline constexpr const char* kStartCentreBtn = "StartCentreBtn";
inline constexpr const char* kFinishHereBtn = "FinishHereBtn";
inline constexpr const char* kFullLengthBtn = "FullLengthBtn";
inline constexpr const char* kMusicTestBtn = "MusicTestBtn";
inline constexpr const char* kPlayFromHereBtn = "PlayFromHereBtn";
inline constexpr const char* kStartCloseBtn = "StartCloseBtn";
inline constexpr const char* kLengthFailPnl = "LengthFailPnl";
inline constexpr const char* kLengthFailOkBtn = "LengthFailOkBtn";
// Object settings cards
inline constexpr const char* kZoomMagnitudeSlider = "MagnitudeSlider";
inline constexpr const char* kZoomSpeedSlider = "ZoomSpeedSlider";
inline constexpr const char* kZoomBackToDefaultBtn = "ZoomBackToDefaultBtn";
inline constexpr const char* kChangeColorBtn = "ChangeColorBtn";
inline constexpr const char* kChangeTintBtn = "ChangeTintBtn";
inline constexpr const char* kColorPageBtn = "PreviewColorImg";
inline constexpr const char* kTintPageBtn = "PreviewTintImg";
inline constexpr const char* kChangeSpeedSlider = "ChangeSpeedSlider";
inline constexpr const char* kSwitcherLeftBtn = "SwitcherLeftBtn";
inline constexpr const char* kRotateMagnitudeField = "RotateMagnitudeField";
inline constexpr const char* kRotateSpeedSlider = "RotateSpeedSlider";
// The music view
inline constexpr const char* kMusicCanvas = "MusicCanvas";
inline constexpr const char* kMarkLine = "MusicMarkLine";
inline constexpr const char* kMarkBtn = "MarkBtn";
inline constexpr const char* kRemoveLastBtn = "RemoveLastBtn";
inline constexpr const char* kClearLinesBtn = "ClearLinesBtn";
inline constexpr const char* kMusicPauseBtn = "MusicPauseBtn";
inline constexpr const char* kMusicSettingsPnl = "MusicSettingsPnl";
inline constexpr const char* kMusicResumeBtn = "MusicResumeBtn";
inline constexpr const char* kMusicRestartBtn = "MusicRestartBtn";
inline constexpr const char* kMusicStopBtn = "MusicStopBtn";
inline constexpr const char* kMusicTimeTxt = "MusicTimeTxt";
// The test play's pause panel (a variant of the run's pause panel)
inline constexpr const char* kTestPlayPause = "TestPlayPause";
inline constexpr const char* kTestPlayTitle = "TestPlayPauseTitle";
inline constexpr const char* kTestResumeBtn = "TestResumeBtn";
inline constexpr const char* kTestRestartBtn = "TestRestartBtn";
inline constexpr const char* kBackToEditorBtn = "BackToEditorBtn";
}  // namespace editor_scene

// Registers "EditorScene".
void RegisterEditorScene();

// Prepares opening the own level `levelName` in the editor (the game's --edit): checks that its
// file exists in the own levels and remembers the name, so that the next "EditorScene" built
// asks for it through the carrier. Returns the scene to load. Throws LevelFileError with a message
// for the player when the name cannot be a level name or there is no such own level.
std::string PrepareEditLevel(const std::string& levelName);

}  // namespace vantorra::content
