#pragma once
// The controller of the editor scene "EditorScene": one per scene, found by the palette buttons
// through its single-instance accessor (GetInstance).
//
// It owns the whole editing state: the palette selection, the erase mode, the brush (tile,
// transform, colour), the drawing mode, the layer choice and group switch, the pointer's cell,
// the drag in progress, the selected placed object, and the level's header. It turns pointer and
// touch input into drawing, object placement, selection, dragging and erasing, and into panning
// and zooming the view (two fingers; on a desktop also the mouse wheel and a middle- or
// right-button drag); it saves the level through the level writer into the own levels, reopens it
// through the level reader, clears it and returns to the main menu.
//
// The course runs upward along world Y: the finish line stands at `levelSize` (the length of the
// level's music, at most 300 s, times the player's forward speed). Cells are the preview layer's
// grid cells; their z is always 0.
//
// Lifecycle: Start is the editor's start-up (it reopens the level a level list asked to edit);
// while the controller is enabled it listens to the Gameplay actions; Update is the per-frame
// step. Button, slider and field operations are public and take the control's value; each one
// that says "click" first plays the carrier's click sound.
//
// The object settings panels write straight into the settings component of the selected placed
// object (building_creator_settings.cpp); the level settings edit the level's header, base
// colour, background, length and the start marker (building_creator_level.cpp). Test play hands
// the level to the run controller on `gameManager` and the music test to the music view on
// `musicCanvas` (building_creator_test_play.cpp); both hide the controller, which takes the
// editor back when it is shown again.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_history.h"
#include "editor/editor_rules.h"
#include "engine/input_action.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/player_input.h"
#include "engine/tilemap.h"
#include "levels/catalogue.h"
#include "shell/singleton.h"

namespace engine {
class AudioClip;
class Button;
class Camera;
class GameObject;
class Graphic;
class Image;
class InputField;
class Slider;
class SpriteRenderer;
class Text;
class TileBase;
class Tilemap;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace vantorra {

class AudioManager;
struct LevelData;
class CanvasPreserver;
class MusicGuides;

class BuildingCreator : public Singleton<BuildingCreator> {
    ENGINE_COMPONENT(BuildingCreator)
   public:
    using PlaceObjectType = ::vantorra::PlaceObjectType;
    using ObjectedSettingsSelected = ::vantorra::ObjectedSettingsSelected;
    using LayerSelected = ::vantorra::LayerSelected;

    BuildingCreator() = default;
    BuildingCreator(const BuildingCreator&) = default;
    ~BuildingCreator() override;

    // ---- modes and selection ("scene": set by the scene builder, never by an operation)
    PlaceObjectType placeType = PlaceObjectType::Single;
    ObjectedSettingsSelected objSettingsSelected = ObjectedSettingsSelected::Default;  // every frame
    LayerSelected layerSelected = LayerSelected::NormalLayer;
    engine::Ref<engine::Text> layerSelectedText;  // scene: shows the name of layerSelected
    engine::Ref<engine::Tilemap> previewMap;      // scene: the preview layer (its grid maps pointer <-> cell)
    engine::Ref<engine::Tilemap> line;            // scene: "Mode6Line"
    engine::Ref<engine::Tilemap> lightLayer;      // scene: "PlayerLights"
    bool isIn2 = false;                           // group switch: the second group of gameplay layers
    bool delete_ = false;                         // erase mode (`delete`)
    bool isMove = false;                          // a two-finger pan and pinch is in progress
    engine::Vector3 touchStart;                   // world point under the pointer when it began

    // ---- brush transform and colour
    float rotation = 0.0f;  // degrees about Z
    float scalex = 1.0f, scaley = 1.0f;
    float offsetx = 0.0f, offsety = 0.0f;  // within the cell, in cells
    engine::Ref<engine::Text> rotationTxt, scalexTxt, scaleyTxt, offsetxTxt, offsetyTxt;  // scene
    bool customRotation = false;                                     // the rotation was typed in
    engine::Ref<engine::Slider> redSlider, greenSlider, blueSlider;  // scene: the brush colour
    const engine::TileBase* deleteTileBase = nullptr;  // scene: the erase tile (brush while erasing)

    // ---- cameras and layers (scene)
    engine::Ref<engine::GameObject> extraCamera;  // the second camera, switched on for test play
    engine::Ref<engine::Tilemap> Background_1, Background_2, Background_3, Background_4, Background_5;
    engine::Ref<engine::Tilemap> Foreground_1, Foreground_2, Foreground_3, Foreground_4, Foreground_5;
    engine::Ref<engine::Tilemap> Platforms, PlayerKillers, Lava, LavaTiles, ReflectiveStuff;
    std::vector<engine::Ref<engine::Tilemap>> Group1ColorsToChange;
    engine::Ref<engine::Tilemap> Platforms2, PlayerKillers2, Lava2, LavaTiles2, ReflectiveStuff2;
    std::vector<engine::Ref<engine::Tilemap>> Group2ColorsToChange;
    int32_t backgroundSelected = 3;  // saved as whichBackground; 3 at start-up
    engine::Ref<engine::GameObject> FirstBackground, SecondBackground, ThirdBackground;
    engine::Ref<engine::GameObject> stuff;  // the object holder: placed objects and the finish line
    engine::PlayerInput playerInput;

    // ---- selection, pointer and drag state
    const engine::TileBase* tileBase = nullptr;             // the brush tile
    std::optional<BuildingObjectBase> selectedObj;          // the selected tile entry
    engine::Ref<engine::GameObject> objTemplate;            // the selected object entry's template
    std::optional<ObjBase> selectedTemplate;                // the selected object entry
    bool hasSelectedTemplate = false;                       // the object palette is in use
    engine::Ref<engine::GameObject> lastObjSelected;        // the selected placed object (its root)
    std::vector<engine::Ref<engine::GameObject>> allStuff;  // placed objects
    engine::Ref<engine::Camera> _camera;                    // the main camera, taken at start-up
    engine::Ref<engine::VirtualCamera> cvCam;               // scene: panned and zoomed
    engine::Vector3Int currentGridPosition, lastGridPosition;
    bool holdActive = false;  // a press held on the playfield (a drag)
    engine::Vector3Int holdStartPosition;
    engine::BoundsInt bounds;  // the cells of a line or rectangle drag (editor_rules::InclusiveRange)

    // ---- panels and icons (scene)
    engine::Ref<engine::GameObject> deleteIcon1, deleteIcon2;  // dimmed while erasing
    engine::Ref<engine::GameObject> rotationShower;            // turned to the brush rotation
    engine::Ref<engine::GameObject> BuildOverlay, EditOverlay;
    engine::Ref<engine::GameObject> BuildBlocksPnl, BuildStuffPnl;  // tile and object palettes
    engine::Ref<engine::GameObject> selectIcon;                     // shown while an entry is selected
    engine::Ref<engine::GameObject> defaultPnl, camZoomPnl, colorChangerPnl, switcherPnl, rotatorPnl;
    engine::Ref<engine::GameObject> DuplicateButton;  // shown while a placed object is selected

    // ---- object settings mirrors: the controls and cached values of the settings panels
    bool switcherLeft = false;
    engine::Ref<engine::GameObject> switcherLeftIcon;
    float zoomMagnitude = 0.0f;
    engine::Ref<engine::Slider> magnitudeSlider;
    float zoomSpeed = 0.0f;
    engine::Ref<engine::Slider> speedSlider;
    bool zoomBackToDefault = false;
    engine::Ref<engine::GameObject> zoomBackToDefaultIcon;
    float rotateMagnitude = 0.0f;
    engine::Ref<engine::Text> rotationMagnitudeTxt;
    float rotateSpeed = 0.0f;
    engine::Ref<engine::Slider> rotateSpeedSlider;
    engine::Ref<engine::GameObject> colorPnl, tintPnl;
    float changeSpeed = 0.0f;
    engine::Ref<engine::Slider> changeSpeedSlider;
    bool changeColor = false;
    engine::Ref<engine::GameObject> changeColorIcon;
    bool changeTint = false;
    engine::Ref<engine::GameObject> changeTintIcon;
    engine::Ref<engine::Slider> objColorRedSlider, objColorGreenSlider, objColorBlueSlider;
    engine::Ref<engine::Slider> objTintRedSlider, objTintGreenSlider, objTintBlueSlider;
    engine::Ref<engine::Image> PreviewColorImg, PreviewTintImg;

    // ---- test play, level size and level settings
    engine::Ref<engine::GameObject> gameManager;        // scene: carries the run controller (inactive)
    engine::Ref<engine::GameObject> playerStuff;        // scene: the player rig (inactive)
    engine::Ref<engine::GameObject> musicCanvas;        // scene: the music-test screen
    engine::Ref<engine::GameObject> Canvas;             // scene: the editor's user interface
    int32_t PlaceTypeCounter = 0;                       // step counter of the drawing-mode button
    float levelSize = 0.0f;                             // the finish line's height
    float ogLevelSize = 0.0f;                           // the level size computed at start-up
    engine::Ref<engine::GameObject> playerHolder, cam;  // scene: start marker, its camera object
    engine::Ref<engine::Slider> movePlayerSlider, movePlayerSliderHorizontal;  // scene
    engine::Ref<engine::GameObject> finishLine;         // scene: the template; at start-up the editor's clone
    engine::Ref<engine::GameObject> endPortalTemplate;  // scene
    std::string lvlName, userName, comment;
    int32_t Difficulty = 0;
    std::vector<BuildingObjectBase> objectTiles;                       // scene: the tile catalogue
    std::vector<ObjBase> objectBaseObjects;                            // scene: the object catalogue
    engine::Ref<engine::Text> diffText;                                // scene: shows Difficulty every frame
    engine::Ref<engine::GameObject> group1, group2;                    // scene: kept shown while editing
    engine::Ref<CanvasPreserver> canvasPreserver;                      // found at start-up
    engine::Ref<engine::Text> lvlNameTxt, userNameTxt, lvlCommentTxt;  // scene
    engine::Ref<engine::Slider> DifficultySlider;                      // scene
    engine::Ref<engine::SpriteRenderer> backgroundColor;               // scene: its colour is the base colour
    std::vector<engine::Ref<engine::SpriteRenderer>> scrollBacksColors;  // scene: follow the base colour
    engine::Color defaultBackColor;
    engine::Ref<engine::Slider> BackSliderRed, BackSliderGreen, BackSliderBlue;  // scene
    float lastXPos = 0.0f;
    engine::Ref<engine::GameObject> MusicOnImg, MusicOffImg;  // scene
    bool isPressingUI = false;  // the current press began, or is held, over the user interface
    bool shouldPress = false;   // object mode: the press began on empty space (its release places)
    engine::Ref<engine::GameObject> LoadingPnl;  // scene: the saving screen

    // ---- scene values the editor adds
    // The music clips a reopened level may name (the game's music), found by clip name; the
    // audio manager's "GameMusic" takes the level's own track.
    std::vector<std::shared_ptr<const engine::AudioClip>> musicLibrary;
    engine::Ref<engine::GameObject> FailPnl;  // the failure panel of a failed load
    engine::Ref<engine::Text> failReasonTxt;  // the failure panel's message
    float wheelZoomStep = 2.0f;               // orthographic size per wheel notch
    // The fields the level's name, author and comment are typed into (a reopened level fills
    // them); `lvlNameTxt` is the top bar's name, `userNameTxt` and `lvlCommentTxt` are the texts
    // of the author's and the comment's fields.
    engine::Ref<engine::InputField> lvlNameField, userNameField, commentField;
    // World objects of the editor alone (the grid, the playfield borders, the start marker): a
    // test play shows the level as a run does, without them.
    std::vector<engine::Ref<engine::GameObject>> editorOnlyObjects;

    // The undo and redo buttons (scene): not interactable while there is nothing to undo or redo.
    engine::Ref<engine::Button> undoButton, redoButton;

    // ---- autosave (building_creator_recovery.cpp). While the playfield has changes the
    // recovery file has not, they are written to it every `autosaveInterval` seconds (never over
    // the saved level); a normal save, leaving for the menu and starting over remove it. An
    // editor that opens while a recovery file exists (the app ended without saving) shows
    // `RecoveryPnl`, which offers to restore it.
    float autosaveInterval = 60.0f;
    engine::Ref<engine::GameObject> RecoveryPnl;  // scene
    // The recovery file: "EditorRecovery.json" in the folder "Recovery" beside the own levels.
    static std::string RecoveryFilePath();
    void Autosave();
    // The recovery file's level replaces the playfield (the file stays until the next save).
    void RestoreRecovery();
    // Click; the recovery file goes and the panel closes.
    void DiscardRecovery();

    // ---- layer visibility (building_creator_layers.cpp): hidden layers are not drawn while
    // editing (their cells stay, and are saved and played); nothing of it is saved.
    static constexpr int32_t kLayerChoices = 12;  // the values of changeLayerSelected
    bool LayerShown(const engine::Tilemap* map) const;
    void SetLayerShown(engine::Tilemap* map, bool shown);
    // Click; hides or shows the layer a stroke lands in now.
    void ToggleTargetLayerShown();
    // Click; the next layer choice (after the last, the normal layer again).
    void CycleLayerSelected();

    // ---- copy and paste (building_creator_clipboard.cpp): the cells of the rectangle between two
    // corner cells on the layer a stroke lands in now, and the placed objects whose corner lies in
    // it. Paste puts the rectangle's lowest corner at `at` (or the view's centre); pasted objects
    // keep their settings and a pasted portal gets an exit of its own.
    void CopyRegion(engine::Vector3Int from, engine::Vector3Int to);
    void CutRegion(engine::Vector3Int from, engine::Vector3Int to);
    void DeleteRegion(engine::Vector3Int from, engine::Vector3Int to);
    void PasteAt(engine::Vector3Int at);
    void PasteAtViewCentre();

    // ---- lifecycle
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // ---- buttons, sliders and fields of the editor (Zoom, DelBtn, changeLayerSelected, LoadMap
    // play no click sound)
    // Click; nothing selected, preview cleared, erase mode off.
    void Deselect();
    // Erase mode off (and the selection dropped), or on with the erase tile as the brush.
    void DelBtn();
    // Toggles the group switch; the label shows "1" or "2".
    void GroupSelBtn(engine::Text* label);
    // Steps the drawing mode Single -> Line -> Rectangle -> Single; the label shows it.
    void ChangeDrawType(engine::Text* label);
    // Switches between the build and the edit overlay; the label names the other one.
    void ChangeOverlay(engine::Text* label);
    // The tile palette (GoToBlocks) or the object palette (GoToStuff), while building.
    void GoToBlocks();
    void GoToStuff();
    // Click, Deselect, then toggles `panel` when given.
    void PnlBtn(engine::GameObject* panel);
    // Toggles "musicMem" (0 <-> 1; 1 is music off).
    void MusicBtn();
    // Brush rotation step and the typed brush values (clamped; text that is no number is logged
    // and changes nothing).
    void RotateBtn(float step);
    void ChangeRotation(const std::string& text);
    void ChangeOffsetX(const std::string& text);
    void ChangeOffsetY(const std::string& text);
    void ChangeScaleX(const std::string& text);
    void ChangeScaleY(const std::string& text);
    // 1 to 11 choose a layer, anything else the normal layer.
    void changeLayerSelected(int32_t value);
    // The view's orthographic size minus `amount`, kept within 1 to 50.
    void Zoom(float amount);
    // Reloads the scene: all unsaved work is dropped.
    void ClearEverything();
    // Clears every tilemap layer of the scene (placed objects stay), then Deselect.
    void ClearMap();
    // Replaces the playfield by the saved level `lvlName` of the own levels, then Deselect. A file
    // that cannot be read changes nothing and shows FailPnl.
    void LoadMap();
    // Saves the level into the own levels. A blank level name shows `failurePanel` and writes
    // nothing; SaveNExitMap also needs an author name, and returns to the main menu after saving.
    void SaveMap(engine::GameObject* failurePanel);
    void SaveNExitMap(engine::GameObject* failurePanel);
    // Click; the main menu (a game started straight into the editor ends instead).
    void actuallyReturnToMenu();

    // ---- object settings panels (building_creator_settings.cpp). Each acts only while the panel
    // it belongs to is the one selected, on the settings component of the first child of the
    // selected placed object; "click" ones play the click sound whether or not they act.
    void SwitcherLeftButton();                            // click; toggles switchLeft
    void changeZoomMagnitude(float value);                // ZoomMagnitude
    void changeZoomSpeed(float value);                    // zoomLerpTime
    void zoomerBackToDefault();                           // click; toggles backToDefault
    void changeRotateMagnitude(const std::string& text);  // clamped to -360..360; no number: unchanged
    void changeRotateSpeed(float value);                  // rotateLerpTime
    void ChangeToColorPick();                             // click; the colour page (any panel)
    void ChangeToTintPick();                              // click; the tint page (any panel)
    void ColorChangeTime(float value);                    // time
    void enableChangeColor();                             // click; toggles changeColor
    void enableChangeTint();                              // click; toggles changeTint
    // One channel of colorForBackground / colorForTint; the other three stay.
    void ChangeColorRed(float value);
    void ChangeColorGreen(float value);
    void ChangeColorBlue(float value);
    void ChangeTintRed(float value);
    void ChangeTintGreen(float value);
    void ChangeTintBlue(float value);

    // ---- level settings (building_creator_level.cpp)
    // The start marker at `fraction` of the level's length (x and z kept); the view follows it.
    void MovePlayerPos(float fraction);
    // Adds `step` to the height slider, then places the marker at its value.
    void ChangeMoverPlayerSlider(float step);
    // A sideways drag of the marker: its start, each move, its release.
    void StartChangeXPos();
    void MovePlayerPosHorizontal();
    void SliderHoriBackToZero();
    // The marker back to x 0 at the height the slider gives.
    void PositionXBackToDefault();
    // Click; the finish line moves to the marker's height: a level longer than 50 units; otherwise
    // `failurePanel` is shown and nothing changes.
    void SetNewFinishPosition(engine::GameObject* failurePanel);
    // Click; the level's length back to the length of its music, the marker at the finish line.
    void ReturnLevelSizetoDefault();
    // One channel of the base colour (the background picture and every extra background).
    void ChangeBackColorRed(float value);
    void ChangeBackColorGreen(float value);
    void ChangeBackColorBlue(float value);
    // Click; the base colour the editor started with.
    void ReturnBackColorDefault();
    // The background picture: 1 the first, 2 the second, anything else the third.
    void ChangeBackgrounds(int32_t which);
    void ChangeLvlName(const std::string& text);
    void ChangeComment(const std::string& text);
    void ChangeUserName(const std::string& text);
    // The value truncated toward zero.
    void ChangeDifficulty(float value);

    // ---- test play and the music test (building_creator_test_play.cpp)
    // Click; hides the editor and runs the level from the start marker with the run controller.
    void TestPlayGame();
    // Click; hides the editor and scrolls through the level with its music from the start marker.
    void TestPlayMusic();
    // The level's forward speed (the player's), which turns heights into music time.
    float ForwardSpeed() const;

    // ---- undo and redo (Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on a desktop). A stroke, line or
    // rectangle is one step; loading or clearing the playfield forgets the history.
    void Undo();
    void Redo();
    EditHistory& history() { return history_; }
    const EditHistory& history() const { return history_; }
    // The template root erased objects wait under while the history may bring them back.
    engine::GameObject* UndoKeeper();
    // Drops the history and what only it could bring back.
    void ForgetHistory();

    // ---- pointer input (the Gameplay actions)
    void OnLeftClick(const engine::InputAction::CallbackContext& context);
    void OnDoubleClick(const engine::InputAction::CallbackContext& context);
    void OnRightClick(const engine::InputAction::CallbackContext& context);

    // ---- drawing tools
    // Moves the preview tile from the last cell to the pointer's cell.
    void UpdatePreview();
    // One drawing step at the pointer's cell (when it lies in the playfield and a tile entry is
    // selected): paints the cell, or redraws the line or rectangle preview.
    void HandleDrawing();
    // The end of a line or rectangle drag: commits the range to the target layer.
    void HandleDrawRelease();
    void LineRenderer();
    void RectangleRenderer();
    void DrawItem();
    void DrawBounds(engine::Tilemap* map);
    void DrawBoundsPreview(engine::Tilemap* map);
    // Places a clone of the selected template at `position` (a portal with its exit) and selects it.
    void BuildTemplate(engine::Vector3 position);
    // Click; a copy of the selected placed object at the centre of the view, selected.
    void DuplicateObj();

    // ---- palette selection
    void ObjectSelected(const BuildingObjectBase& obj);
    void TemplateSelected(const ObjBase& obj);
    // The write-only selection properties `SelectedObj` and `SelectedTemplate` (nullptr: none).
    void SetSelectedObj(const BuildingObjectBase* obj);
    void SetSelectedTemplate(const ObjBase* obj);

    // The tilemap layer a stroke lands in now (layer choice, selected entry, group switch).
    engine::Tilemap* TargetLayer() const;
    // Every tilemap layer of the scene the controller knows (the 22 level layers).
    std::vector<engine::Tilemap*> LevelLayers() const;

   private:
    // Start-up parts (building_creator_files.cpp).
    void ReopenLevel();
    void ComputeLevelSize();
    void ApplyBaseColor(engine::Color color);
    void ApplyBackground(int32_t which);
    bool SaveLevel(engine::GameObject* failurePanel, bool needAuthor);
    void ShowFailure(engine::GameObject* panel, const std::string& reason);
    // The top bar's name: the level's, or what the scene shows for a level without one.
    void ShowLevelName();
    // Level settings parts (building_creator_level.cpp).
    void PlaceMarker(engine::Vector3 position);
    void SetBackColorChannel(int channel, float value);
    // Object settings parts (building_creator_settings.cpp): the settings component of the first
    // child of the selected placed object while `panel` is the one selected, or nullptr.
    template <class Settings>
    Settings* SelectedSettings(ObjectedSettingsSelected panel) const;
    // Test play parts (building_creator_test_play.cpp).
    void LeaveForTest();
    void ReturnFromTest();
    MusicGuides* MusicView() const;
    // Per-frame parts (building_creator.cpp).
    void UpdatePressOverUi();
    void UpdateLabelsAndIcons();
    void UpdateSettingsPanels();
    void LoadSettingsPanel(engine::GameObject* settings);
    void UpdateGroupMarking();
    // Pointer helpers (building_creator_input.cpp).
    void HandleLeftClick(const engine::InputAction::CallbackContext& context);
    engine::Vector2 PointerScreen() const;
    engine::Vector3 PointerWorld() const;
    engine::Vector3Int PointerCell() const;
    engine::Vector3 CellCorner(engine::Vector3Int cell) const;
    void UpdateGestures();
    void UpdateDesktopView();
    void PickPlacedObject(engine::Vector2 screen);
    void ErasePlacedObject(engine::GameObject* placed);
    void PlayClick();
    // A tile change for `cell` with the brush tile, colour and transform.
    void WriteBrush(engine::Tilemap& map, engine::Vector3Int cell) const;
    void ClearPreview();
    engine::Color BrushColor() const;
    void SetTextValue(engine::Text* label, float value) const;

    // The reports the controller listens to, and its registration ids (removed in OnDisable).
    std::vector<engine::InputAction::Event*> ListenedEvents();
    std::vector<int> subscriptionIds_;
    EditHistory history_;
    void UpdateHistory();
    // Object parts of the history (building_creator_history.cpp): a placed object (with its
    // portal's exit when `withExit`) as one step, and the drag of a placed object.
    void RecordPlaced(engine::GameObject* placed, bool withExit);
    void BeginObjectDrag(engine::GameObject* placed);
    void EndObjectDrag();
    engine::Ref<engine::GameObject> dragged_;
    engine::Ref<engine::GameObject> undoKeeper_;
    // A test play shows every layer; the hidden ones are hidden again afterwards.
    void ShowHiddenLayersForTest();
    void HideLayersAgainAfterTest();
    std::vector<engine::Ref<engine::Tilemap>> hiddenForTest_;
    std::vector<engine::GameObject*> ObjectsIn(const engine::BoundsInt& box) const;
    struct Clipboard {
        engine::Vector3Int origin;
        std::vector<engine::TileChangeData> cells;             // positions from the rectangle's lowest corner
        std::vector<engine::Ref<engine::GameObject>> objects;  // copies under the keeper
        std::vector<engine::Ref<engine::GameObject>> exits;    // each copied portal's exit (or none)
        std::vector<engine::Vector3> exitOffsets;
    };
    Clipboard clipboard_;
    engine::Ref<engine::GameObject> clipboardKeeper_;
    // Autosave parts (building_creator_recovery.cpp).
    void UpdateAutosave();
    void RemoveRecovery();
    uint64_t autosavedVersion_ = 0;
    float autosaveClock_ = 0.0f;
    // Replaces the playfield by the level file `name` of `folder`; false (the failure shown) when
    // it cannot be read.
    bool ReplacePlayfield(const std::string& folder, const std::string& name, LevelData* record);
    void ApplyHeader(const LevelData& record);
    // Sets one field of an object's settings component, recorded (building_creator_history.cpp).
    template <class Settings, class T>
    void SetSetting(Settings& settings, T Settings::*field, T value);
    engine::Vector3 dragFrom_;
    // The current drag drew a line or rectangle preview (so its release has a range to commit).
    bool rangePreviewed_ = false;
    float reopenedEndPos_ = 0.0f;                         // the reopened level's finish height
    engine::Ref<engine::GameObject> finishLineTemplate_;  // `finishLine` before start-up replaced it
    bool mousePanning_ = false;                           // a middle- or right-button drag pans the view
    engine::Vector3 mousePanStart_;
    // What a test play or the music test leaves for the editor to put back when it is shown again:
    // the main camera's layers, and the places of the things the run moves that are not the level
    // (the parallax layers and the finish line's x).
    std::string unnamedLabel_;  // the name label's text at start-up (a level without a name)
    bool awayForTest_ = false;
    unsigned editorCullingMask_ = 0;
    std::vector<std::pair<engine::Ref<engine::Transform>, engine::Vector3>> placesBeforeTest_;
};

}  // namespace vantorra
