// BuildingCreator: start-up, the per-frame step and the editor's mode buttons.
#include "editor/building_creator.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "engine/camera.h"
#include "engine/charconv.h"
#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;

namespace {

// Acts only when the object's own active flag differs, so the per-frame callers do not switch an
// object that is already right. An empty reference is skipped.
void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get(); go && go->activeSelf() != shown) go->SetActive(shown);
}

// An empty reference counts as hidden, which is why GoToBlocks and GoToStuff do nothing when the
// scene has no build overlay.
bool Shown(const engine::Ref<GameObject>& object) {
    GameObject* go = object.get();
    return go && go->activeSelf();
}

void SetLabel(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

// Moves the slider without telling its listeners. The panels are filled from stored values this
// way, so showing a value is not mistaken for the user dragging it.
void SetSliderSilently(const engine::Ref<engine::Slider>& slider, float value) {
    if (engine::Slider* s = slider.get()) s->SetValueWithoutNotify(value);
}

// A missing slider gives the fallback, which lets the colour swatches keep a channel that has no
// control.
float SliderValue(const engine::Ref<engine::Slider>& slider, float fallback) {
    const engine::Slider* s = slider.get();
    return s ? s->value() : fallback;
}

// The alpha of a layer's colour, the rest kept.
void SetLayerAlpha(engine::Tilemap* map, float alpha) {
    if (map && map->color.a != alpha) map->color.a = alpha;
}

// The music icons follow the stored switch: 0 on, 1 off, other values leave them.
void ShowMusicSwitch(const engine::Ref<GameObject>& on, const engine::Ref<GameObject>& off) {
    // Read again on each call from UpdateLabelsAndIcons, so MusicBtn has only to store the new
    // value and the icons follow at the next frame.
    const int musicMem = keys::Get(keys::musicMem);
    if (musicMem == 0) {
        Show(on, true);
        Show(off, false);
    } else if (musicMem == 1) {
        Show(on, false);
        Show(off, true);
    }
}

}  // namespace

BuildingCreator::~BuildingCreator() = default;

// ---------------------------------------------------------------- lifecycle

void BuildingCreator::Start() {
    // When registration is refused nothing below runs, and this component keeps its unprepared
    // state.
    if (!RegisterInstance()) return;
    _camera = engine::Camera::main();
    // Must come before the isEditLevel test below, and PlayClick stays silent until it is set.
    canvasPreserver = CanvasPreserver::Find();
    const InGameManager* run = gameManager ? gameManager->GetComponent<InGameManager>() : nullptr;
    // The time scale is global. It takes the run's start speed, or 1 when gameManager is empty or
    // carries no InGameManager.
    engine::Time::timeScale = run ? run->gameStartSpeed : 1.0f;

    Show(BuildOverlay, true);
    Show(defaultPnl, true);
    for (auto* panel : {&EditOverlay, &camZoomPnl, &colorChangerPnl, &switcherPnl, &rotatorPnl})
        Show(*panel, false);
    SetSliderSilently(movePlayerSliderHorizontal, 0.0f);
    backgroundSelected = 3;
    // Taken before ReopenLevel runs, so it holds the text the label had at start-up.
    if (const engine::Text* label = lvlNameTxt.get()) unnamedLabel_ = label->text;

    if (CanvasPreserver* carrier = canvasPreserver.get(); carrier && carrier->isEditLevel) ReopenLevel();

    // Comes after the possible ReopenLevel, so the default colour and the three sliders start from
    // whatever colour the background has by then. Without a background, defaultBackColor keeps its
    // earlier value and the sliders show that.
    if (backgroundColor) defaultBackColor = backgroundColor->color;
    SetSliderSilently(BackSliderRed, defaultBackColor.r);
    SetSliderSilently(BackSliderGreen, defaultBackColor.g);
    SetSliderSilently(BackSliderBlue, defaultBackColor.b);

    ComputeLevelSize();
    // The state at start-up counts as already autosaved, so only later changes move the history's
    // version away from this mark.
    autosavedVersion_ = history_.version();
    // A recovery file left behind: the app ended with changes no save kept.
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // recovery file, and the panel stays as it is.
    if (RecoveryPnl && std::filesystem::exists(RecoveryFilePath(), error)) RecoveryPnl->SetActive(true);
}

// The order is a contract. OnEnable picks the handler from the index and OnDisable removes each id
// from the event at the same index: 0 to 2 are the left click, 3 to 5 the second touch, 6 the
// right click. An event inserted in the middle shifts the handlers of those after it.
std::vector<engine::InputAction::Event*> BuildingCreator::ListenedEvents() {
    engine::GameplayActions& map = playerInput.Gameplay;
    return {&map.MouseLeftClick.started,          &map.MouseLeftClick.performed,
            &map.MouseLeftClick.canceled,         &map.SecondaryTouchContact.started,
            &map.SecondaryTouchContact.performed, &map.SecondaryTouchContact.canceled,
            &map.MouseRightClick.performed};
}

void BuildingCreator::OnEnable() {
    // Coming back from a test run is dealt with before input is enabled and before any handler is
    // attached.
    if (awayForTest_) ReturnFromTest();
    playerInput.Enable();
    subscriptionIds_.clear();
    const std::vector<engine::InputAction::Event*> events = ListenedEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        // For example index 4 is SecondaryTouchContact.performed: it fails i < 3, passes i < 6 and
        // gets OnDoubleClick.
        auto handler = i < 3   ? &BuildingCreator::OnLeftClick
                       : i < 6 ? &BuildingCreator::OnDoubleClick
                               : &BuildingCreator::OnRightClick;
        // The handler captures this, so it must be removed before the component goes away. The
        // returned id is the only means OnDisable has to do that.
        subscriptionIds_.push_back(
            events[i]->Add([this, handler](const auto& context) { (this->*handler)(context); }));
    }
}

void BuildingCreator::OnDisable() {
    const std::vector<engine::InputAction::Event*> events = ListenedEvents();
    // Stops at the shorter of the two lists, so a disable without a matching enable removes
    // nothing.
    for (size_t i = 0; i < events.size() && i < subscriptionIds_.size(); ++i)
        events[i]->Remove(subscriptionIds_[i]);
    subscriptionIds_.clear();
    playerInput.Disable();
    // Ends a pan that was under way, so the next enable does not begin in the middle of one.
    mousePanning_ = false;
}

// ---------------------------------------------------------------- the per-frame step

void BuildingCreator::Update() {
    // The order of the steps below matters: UpdatePressOverUi runs before the drawing step, so
    // isPressingUI and holdActive are already right for this frame when HandleDrawing reads them.
    SetLabel(layerSelectedText.get(), std::string(editor_rules::LayerSelectedName(layerSelected)));
    UpdatePressOverUi();
    UpdateLabelsAndIcons();
    UpdateSettingsPanels();
    Show(selectIcon, selectedObj.has_value() || selectedTemplate.has_value());
    if (isMove) UpdateGestures();
    UpdateDesktopView();
    UpdateHistory();
    UpdateAutosave();

    if (selectedObj) {
        const engine::Vector3Int cell = PointerCell();
        // Work is done only when the pointer enters another cell, so a resting pointer does not
        // repaint its cell each frame. The cell just left goes to lastGridPosition, where
        // UpdatePreview erases the old preview tile.
        if (cell != currentGridPosition) {
            lastGridPosition = currentGridPosition;
            currentGridPosition = cell;
            UpdatePreview();
            if (holdActive) HandleDrawing();
        }
    }
    // Drags the last selected object with the pointer, snapped to cell corners, while the hold
    // lasts and shouldPress is clear.
    if (hasSelectedTemplate && !shouldPress && holdActive)
        if (GameObject* selected = lastObjSelected.get())
            selected->transform()->SetPosition(CellCorner(PointerCell()));
    UpdateGroupMarking();
}

void BuildingCreator::UpdatePressOverUi() {
    const engine::InputAction& press = playerInput.Gameplay.MouseLeftClick;
    const bool overUi = engine::EventSystem::Current().IsPointerOverUI(0);
    // Cleared only by a new press, and before the test below, which may set it again for that same
    // press. A drag that touches the UI therefore stays blocked after it leaves, until the button
    // is pressed anew.
    if (press.WasPressedThisFrame()) isPressingUI = false;
    if ((press.WasPressedThisFrame() || press.IsPressed()) && overUi) {
        isPressingUI = true;
        ClearPreview();
        // Dropping the hold stops both drawing and dragging of an object in this frame's Update.
        holdActive = false;
    }
}

void BuildingCreator::UpdateLabelsAndIcons() {
    Show(group1, true);
    Show(group2, true);
    SetLabel(diffText.get(), std::to_string(Difficulty));
    ShowMusicSwitch(MusicOnImg, MusicOffImg);
    Show(DuplicateButton, static_cast<bool>(lastObjSelected));
    // Keeps the finish line at the height of the level, so a changed levelSize moves it at the
    // next frame. Its x and z stay as they are, and a finish line that is a template is left
    // alone.
    if (GameObject* finish = finishLine.get(); finish && !finish->IsTemplate()) {
        const engine::Vector3 at = finish->transform()->position();
        if (at.y != levelSize) finish->transform()->SetPosition({at.x, levelSize, at.z});
    }
    SetTextValue(rotationTxt.get(), rotation);
    SetTextValue(scalexTxt.get(), scalex);
    SetTextValue(scaleyTxt.get(), scaley);
    SetTextValue(offsetxTxt.get(), offsetx);
    SetTextValue(offsetyTxt.get(), offsety);
    if (GameObject* shower = rotationShower.get()) shower->transform()->SetLocalEulerZ(rotation);

    Show(switcherLeftIcon, switcherLeft);
    Show(zoomBackToDefaultIcon, zoomBackToDefault);
    Show(changeColorIcon, changeColor);
    Show(changeTintIcon, changeTint);
    auto swatch = [](engine::Image* image, const engine::Ref<engine::Slider>& r,
                     const engine::Ref<engine::Slider>& g, const engine::Ref<engine::Slider>& b) {
        // Each channel comes from its slider or, where that is missing, from the image itself. The
        // alpha is kept because no slider governs it.
        if (!image) return;
        image->color = {SliderValue(r, image->color.r), SliderValue(g, image->color.g),
                        SliderValue(b, image->color.b), image->color.a};
    };
    swatch(PreviewColorImg.get(), objColorRedSlider, objColorGreenSlider, objColorBlueSlider);
    swatch(PreviewTintImg.get(), objTintRedSlider, objTintGreenSlider, objTintBlueSlider);

    // The erase icons dim while erasing, in the first icon's colour.
    engine::Graphic* first = deleteIcon1 ? deleteIcon1->GetComponent<engine::Graphic>() : nullptr;
    if (first) {
        // While erasing the alpha is 160/255, about 0.63, otherwise 1. The colour is built before
        // the loop, so both icons get the first one's red, green and blue.
        const engine::Color dimmed{first->color.r, first->color.g, first->color.b,
                                   delete_ ? 160.0f / 255.0f : 1.0f};
        for (auto* icon : {&deleteIcon1, &deleteIcon2})
            if (engine::Graphic* g = *icon ? (*icon)->GetComponent<engine::Graphic>() : nullptr)
                g->color = dimmed;
    }
}

// Works in two halves: the panels are shown from the choice left by the previous frame, then the
// choice is worked out again from the selected object. A newly selected object's panel therefore
// appears one frame later.
void BuildingCreator::UpdateSettingsPanels() {
    using S = ObjectedSettingsSelected;
    Show(camZoomPnl, objSettingsSelected == S::CamZoom);
    Show(colorChangerPnl, objSettingsSelected == S::ColorChanger);
    Show(switcherPnl, objSettingsSelected == S::Switcher);
    Show(rotatorPnl, objSettingsSelected == S::CamRotator);
    const bool other = objSettingsSelected != S::CamZoom && objSettingsSelected != S::ColorChanger &&
                       objSettingsSelected != S::Switcher && objSettingsSelected != S::CamRotator;
    Show(defaultPnl, other);

    // Starts from Default each frame, so losing the selection, or selecting an object without
    // settings, brings back the default panel with no further code.
    objSettingsSelected = S::Default;
    GameObject* selected = lastObjSelected.get();
    if (!hasSelectedTemplate || !selected || selected->transform()->childCount() == 0) return;
    // The settings component is looked for on the first child of the placed object, not on its
    // root. PortalOf in the clipboard code relies on the same layout.
    GameObject* settings = selected->transform()->GetChild(0)->gameObject();
    if (settings->GetComponent<Zoomer>())
        objSettingsSelected = S::CamZoom;
    else if (settings->GetComponent<ColorChanger>())
        objSettingsSelected = S::ColorChanger;
    else if (settings->GetComponent<SwitcherLights>())
        objSettingsSelected = S::Switcher;
    else if (settings->GetComponent<Rotator>())
        objSettingsSelected = S::CamRotator;
    LoadSettingsPanel(settings);
}

void BuildingCreator::LoadSettingsPanel(GameObject* settings) {
    // The panel shows the selected object's values; a control the panel lacks is skipped.
    if (const Zoomer* zoomer = settings->GetComponent<Zoomer>()) {
        // Runs each frame while the object is selected, so the component holds the true value. A
        // change made only to the editor's field is overwritten here at the next frame; it must
        // reach the component to last.
        zoomMagnitude = zoomer->ZoomMagnitude;
        SetSliderSilently(magnitudeSlider, zoomMagnitude);
        zoomSpeed = zoomer->zoomLerpTime;
        SetSliderSilently(speedSlider, zoomSpeed);
        zoomBackToDefault = zoomer->backToDefault;
    } else if (const ColorChanger* changer = settings->GetComponent<ColorChanger>()) {
        changeSpeed = changer->time;
        SetSliderSilently(changeSpeedSlider, changeSpeed);
        changeColor = changer->changeColor;
        changeTint = changer->changeTint;
        // The sliders carry only red, green and blue; the alpha of either colour is not shown in
        // the panel.
        SetSliderSilently(objColorRedSlider, changer->colorForBackground.r);
        SetSliderSilently(objColorGreenSlider, changer->colorForBackground.g);
        SetSliderSilently(objColorBlueSlider, changer->colorForBackground.b);
        SetSliderSilently(objTintRedSlider, changer->colorForTint.r);
        SetSliderSilently(objTintGreenSlider, changer->colorForTint.g);
        SetSliderSilently(objTintBlueSlider, changer->colorForTint.b);
    } else if (const SwitcherLights* switcher = settings->GetComponent<SwitcherLights>()) {
        switcherLeft = switcher->switchLeft;
    } else if (const Rotator* rotator = settings->GetComponent<Rotator>()) {
        rotateMagnitude = rotator->RotateMagnitude;
        SetTextValue(rotationMagnitudeTxt.get(), rotateMagnitude);
        rotateSpeed = rotator->rotateLerpTime;
        SetSliderSilently(rotateSpeedSlider, rotateSpeed);
    }
}

void BuildingCreator::UpdateGroupMarking() {
    // The inactive group shows faintly.
    for (const auto& layer : Group1ColorsToChange) SetLayerAlpha(layer.get(), isIn2 ? 0.15f : 1.0f);
    // With isIn2 set, group 1 gets alpha 0.15 and group 2 gets 1; without it the two are swapped.
    for (const auto& layer : Group2ColorsToChange) SetLayerAlpha(layer.get(), isIn2 ? 1.0f : 0.15f);
}

void BuildingCreator::SetTextValue(engine::Text* label, float value) const {
    if (!label) return;
    char buffer[32];
    const auto [end, error] = engine::ToChars(buffer, buffer + sizeof buffer, value);
    // The string is built from the range up to end because the buffer is not assumed to be
    // terminated. If the conversion fails, std::to_string supplies the text.
    const std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(value);
    // Called for several labels each frame, so an unchanged text is not assigned again.
    if (label->text != text) label->text = text;
}

// ---------------------------------------------------------------- mode buttons

void BuildingCreator::Deselect() {
    PlayClick();
    SetSelectedObj(nullptr);
    SetSelectedTemplate(nullptr);
    ClearPreview();
    delete_ = false;
}

void BuildingCreator::DelBtn() {
    if (delete_) {
        // Leaving erase mode also drops both selections, so the erase tile is not carried on as a
        // brush.
        SetSelectedObj(nullptr);
        SetSelectedTemplate(nullptr);
        ClearPreview();
        delete_ = false;
    } else {
        lastObjSelected = nullptr;
        objSettingsSelected = ObjectedSettingsSelected::Default;
        // The erase tile becomes the brush for the preview alone; strokes look at delete_ and
        // remove tiles instead. selectedObj is left in place, and HandleDrawing needs it even for
        // erasing.
        tileBase = deleteTileBase;
        delete_ = true;
    }
}

void BuildingCreator::GroupSelBtn(engine::Text* label) {
    PlayClick();
    // TargetLayer reads this flag, so the next stroke goes by the new group, and
    // UpdateGroupMarking fades the other one.
    isIn2 = !isIn2;
    SetLabel(label, isIn2 ? "2" : "1");
}

void BuildingCreator::ChangeOverlay(engine::Text* label) {
    PlayClick();
    if (!BuildOverlay || !EditOverlay) return;
    if (Shown(BuildOverlay)) {
        // The label names the overlay the next press will bring up, not the one now shown.
        SetLabel(label, "Build");
        Show(EditOverlay, true);
        Show(BuildOverlay, false);
    } else {
        SetLabel(label, "Edit");
        Show(EditOverlay, false);
        Show(BuildOverlay, true);
    }
}

void BuildingCreator::GoToBlocks() {
    PlayClick();
    if (!Shown(BuildOverlay)) return;
    Show(BuildBlocksPnl, true);
    Show(BuildStuffPnl, false);
    // Without this flag Update stops dragging a placed object and the settings panels fall back to
    // the default one.
    hasSelectedTemplate = false;
    lastObjSelected = nullptr;
    ClearPreview();
    delete_ = false;
}

void BuildingCreator::GoToStuff() {
    PlayClick();
    if (!Shown(BuildOverlay)) return;
    Show(BuildBlocksPnl, false);
    Show(BuildStuffPnl, true);
    // Turns on object dragging and the settings panels. lastObjSelected is kept, so an object
    // already selected is shown at once.
    hasSelectedTemplate = true;
    ClearPreview();
    delete_ = false;
}

void BuildingCreator::PnlBtn(GameObject* panel) {
    PlayClick();
    // Clears the selection and erase mode before the panel is toggled, so neither stays active
    // behind an open panel. An empty panel pointer still deselects.
    Deselect();
    if (panel) panel->SetActive(!panel->activeSelf());
}

void BuildingCreator::MusicBtn() {
    PlayClick();
    const int musicMem = keys::Get(keys::musicMem);
    // A stored value other than 0 or 1 is left as it is.
    if (musicMem == 0)
        keys::Set(keys::musicMem, 1);
    else if (musicMem == 1)
        keys::Set(keys::musicMem, 0);
}

void BuildingCreator::changeLayerSelected(int32_t value) {
    layerSelected = editor_rules::LayerChoiceOf(value);
}

void BuildingCreator::Zoom(float amount) {
    // A positive amount zooms in, since a smaller orthographic size shows less of the level: size
    // 8 with amount 1 becomes 7, provided that lies between kMinZoom and kMaxZoom.
    if (engine::VirtualCamera* view = cvCam.get())
        view->orthographicSize = engine::mathf::Clamp(view->orthographicSize - amount, editor_rules::kMinZoom,
                                                      editor_rules::kMaxZoom);
}

void BuildingCreator::PlayClick() {
    if (CanvasPreserver* carrier = canvasPreserver.get()) carrier->PlayClickSound();
}

}  // namespace vantorra
