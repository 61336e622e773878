// BuildingCreator: the object settings panels. Their controls write straight into the settings
// component of the selected placed object; the per-frame step loads the panel back from it
// (building_creator.cpp), so the panel always shows the object's values.
#include <string>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using S = ObjectedSettingsSelected;

namespace {

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get()) go->SetActive(shown);
}

}  // namespace

template <class Settings>
Settings* BuildingCreator::SelectedSettings(ObjectedSettingsSelected panel) const {
    // The panel decides, not the object: a control of another panel moved while this object is
    // selected changes nothing.
    if (objSettingsSelected != panel) return nullptr;
    const GameObject* selected = lastObjSelected.get();
    if (!selected || selected->transform()->childCount() == 0) return nullptr;
    return selected->transform()->GetChild(0)->gameObject()->GetComponent<Settings>();
}

// ---------------------------------------------------------------- switcher

void BuildingCreator::SwitcherLeftButton() {
    PlayClick();
    if (auto* switcher = SelectedSettings<SwitcherLights>(S::Switcher))
        switcher->switchLeft = !switcher->switchLeft;
}

// ---------------------------------------------------------------- camera zoomer

void BuildingCreator::changeZoomMagnitude(float value) {
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom)) zoomer->ZoomMagnitude = value;
}

void BuildingCreator::changeZoomSpeed(float value) {
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom)) zoomer->zoomLerpTime = value;
}

void BuildingCreator::zoomerBackToDefault() {
    PlayClick();
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom)) zoomer->backToDefault = !zoomer->backToDefault;
}

// ---------------------------------------------------------------- camera rotator

void BuildingCreator::changeRotateMagnitude(const std::string& text) {
    auto* rotator = SelectedSettings<Rotator>(S::CamRotator);
    if (!rotator) return;
    const std::optional<float> magnitude = editor_rules::RotateMagnitudeOf(text);
    if (!magnitude) {
        engine::Log::Warning("BuildingCreator: \"" + text + "\" is no rotation; the rotation stays");
        return;
    }
    rotator->RotateMagnitude = *magnitude;
}

void BuildingCreator::changeRotateSpeed(float value) {
    if (auto* rotator = SelectedSettings<Rotator>(S::CamRotator)) rotator->rotateLerpTime = value;
}

// ---------------------------------------------------------------- colour changer

void BuildingCreator::ChangeToColorPick() {
    PlayClick();
    Show(colorPnl, true);
    Show(tintPnl, false);
}

void BuildingCreator::ChangeToTintPick() {
    PlayClick();
    Show(colorPnl, false);
    Show(tintPnl, true);
}

void BuildingCreator::ColorChangeTime(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) changer->time = value;
}

void BuildingCreator::enableChangeColor() {
    PlayClick();
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        changer->changeColor = !changer->changeColor;
}

void BuildingCreator::enableChangeTint() {
    PlayClick();
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        changer->changeTint = !changer->changeTint;
}

void BuildingCreator::ChangeColorRed(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        changer->colorForBackground.r = value;
}

void BuildingCreator::ChangeColorGreen(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        changer->colorForBackground.g = value;
}

void BuildingCreator::ChangeColorBlue(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        changer->colorForBackground.b = value;
}

void BuildingCreator::ChangeTintRed(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) changer->colorForTint.r = value;
}

void BuildingCreator::ChangeTintGreen(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) changer->colorForTint.g = value;
}

void BuildingCreator::ChangeTintBlue(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) changer->colorForTint.b = value;
}

}  // namespace vantorra
