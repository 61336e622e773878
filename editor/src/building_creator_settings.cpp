// BuildingCreator: the object settings panels. Their controls write straight into the settings
// component of the selected placed object; the per-frame step loads the panel back from it
// (building_creator.cpp), so the panel always shows the object's values.
#include <memory>
#include <string>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "levels/trigger_settings.h"

namespace vantorra {

using engine::GameObject;
using S = ObjectedSettingsSelected;

namespace {

// An empty reference is skipped, so a panel the scene lacks does no harm.
void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get()) go->SetActive(shown);
}

// One field of one settings component, before and after. Later changes of the same field in the
// same step (a slider's drag) join it.
template <class Settings, class T>
class FieldEdit final : public EditAction {
   public:
    // Holds a member pointer rather than a field's address, so the field is reached through the
    // reference at each undo or redo. The caller writes the new value itself; constructing the
    // edit changes nothing.
    FieldEdit(Settings& settings, T Settings::*field, T before, T after)
        : settings_(&settings), field_(field), before_(before), after_(after) {}
    void Undo() override {
        // A component that no longer resolves is skipped, and the rest of the step still runs.
        if (Settings* settings = settings_.get()) settings->*field_ = before_;
    }
    void Redo() override {
        if (Settings* settings = settings_.get()) settings->*field_ = after_;
    }
    bool Absorb(const EditAction& later) override {
        const auto* next = dynamic_cast<const FieldEdit*>(&later);
        // The cast fails for another component or value type; the other tests refuse another
        // instance or another field of the same type. On false the history keeps the later edit as
        // its own action.
        if (!next || next->settings_.get() != settings_.get() || next->field_ != field_) return false;
        // Only the end value moves on: 1 to 2 followed by 2 to 3 becomes 1 to 3, so one undo
        // returns to 1.
        after_ = next->after_;
        return true;
    }

   private:
    engine::Ref<Settings> settings_;
    T Settings::*field_;
    T before_, after_;
};

}  // namespace

// The one path by which the controls below change a component, so each change can be undone. Edits
// merge only inside an open history group; outside one, each call makes its own step.
template <class Settings, class T>
void BuildingCreator::SetSetting(Settings& settings, T Settings::*field, T value) {
    // An unchanged value records nothing. A needless step would also throw away the steps waiting
    // for redo.
    if (settings.*field == value) return;
    // Must come before the assignment, since the old value is read from the field here.
    history_.Record(std::make_unique<FieldEdit<Settings, T>>(settings, field, settings.*field, value));
    settings.*field = value;
}

// Finds the component a control may write to, or null when the panel does not match, nothing is
// selected, or the object has no child. Callers test the result before use.
template <class Settings>
Settings* BuildingCreator::SelectedSettings(ObjectedSettingsSelected panel) const {
    // The panel decides, not the object: a control of another panel moved while this object is
    // selected changes nothing.
    if (objSettingsSelected != panel) return nullptr;
    const GameObject* selected = lastObjSelected.get();
    if (!selected || selected->transform()->childCount() == 0) return nullptr;
    // Settings live on the object's first child, not on the placed object itself, so the order of
    // children matters. The result is null too when that child has no such component.
    return selected->transform()->GetChild(0)->gameObject()->GetComponent<Settings>();
}

// ---------------------------------------------------------------- switcher

void BuildingCreator::SwitcherLeftButton() {
    // The click sounds even when no switcher is selected. The new value is the opposite of the
    // component's own, not of what the button shows.
    PlayClick();
    if (auto* switcher = SelectedSettings<SwitcherLights>(S::Switcher))
        SetSetting(*switcher, &SwitcherLights::switchLeft, !switcher->switchLeft);
}

// ---------------------------------------------------------------- camera zoomer

void BuildingCreator::changeZoomMagnitude(float value) {
    // The value is stored as given, without a clamp; the range is up to the control that calls
    // this.
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom))
        SetSetting(*zoomer, &Zoomer::ZoomMagnitude, value);
}

void BuildingCreator::changeZoomSpeed(float value) {
    // Shares the component with the magnitude but is another field, so the two never merge into
    // one edit.
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom))
        SetSetting(*zoomer, &Zoomer::zoomLerpTime, value);
}

void BuildingCreator::zoomerBackToDefault() {
    PlayClick();
    // A toggle through the history: an undo puts back the stored earlier value rather than
    // flipping again.
    if (auto* zoomer = SelectedSettings<Zoomer>(S::CamZoom))
        SetSetting(*zoomer, &Zoomer::backToDefault, !zoomer->backToDefault);
}

// ---------------------------------------------------------------- camera rotator

void BuildingCreator::changeRotateMagnitude(const std::string& text) {
    // Looked up before the text is parsed, so text entered with no rotator selected logs no
    // warning.
    auto* rotator = SelectedSettings<Rotator>(S::CamRotator);
    if (!rotator) return;
    // Empty only for text that is no number. A number outside the limits is clamped and still
    // accepted.
    const std::optional<float> magnitude = editor_rules::RotateMagnitudeOf(text);
    if (!magnitude) {
        engine::Log::Warning("BuildingCreator: \"" + text + "\" is no rotation; the rotation stays");
        return;
    }
    SetSetting(*rotator, &Rotator::RotateMagnitude, *magnitude);
}

void BuildingCreator::changeRotateSpeed(float value) {
    if (auto* rotator = SelectedSettings<Rotator>(S::CamRotator))
        SetSetting(*rotator, &Rotator::rotateLerpTime, value);
}

// ---------------------------------------------------------------- colour changer

void BuildingCreator::ChangeToColorPick() {
    // Only swaps which picker is visible; the component and the undo history stay untouched.
    PlayClick();
    Show(colorPnl, true);
    Show(tintPnl, false);
}

void BuildingCreator::ChangeToTintPick() {
    // The mirror of ChangeToColorPick: exactly one of the two pickers is left visible.
    PlayClick();
    Show(colorPnl, false);
    Show(tintPnl, true);
}

void BuildingCreator::ColorChangeTime(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        SetSetting(*changer, &ColorChanger::time, value);
}

void BuildingCreator::enableChangeColor() {
    PlayClick();
    // Independent of the tint switch below, so a changer can have both on, or neither.
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        SetSetting(*changer, &ColorChanger::changeColor, !changer->changeColor);
}

void BuildingCreator::enableChangeTint() {
    PlayClick();
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger))
        SetSetting(*changer, &ColorChanger::changeTint, !changer->changeTint);
}

void BuildingCreator::ChangeColorRed(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        // The whole colour is the recorded field, so a copy is changed and handed over. Red 0.9 on
        // (0.2, 0.4, 0.6) stores (0.9, 0.4, 0.6) and leaves alpha alone. Writing to the component
        // directly would leave SetSetting no difference to record.
        engine::Color c = changer->colorForBackground;
        c.r = value;
        SetSetting(*changer, &ColorChanger::colorForBackground, c);
    }
}

void BuildingCreator::ChangeColorGreen(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        // Starts from the component's current colour, so red and blue keep what their sliders set.
        // Within one group, green and red changes join into a single edit of the colour.
        engine::Color c = changer->colorForBackground;
        c.g = value;
        SetSetting(*changer, &ColorChanger::colorForBackground, c);
    }
}

void BuildingCreator::ChangeColorBlue(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        engine::Color c = changer->colorForBackground;
        c.b = value;
        SetSetting(*changer, &ColorChanger::colorForBackground, c);
    }
}

void BuildingCreator::ChangeTintRed(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        // The tint is a field of its own: its edits do not join those of the background colour,
        // even on the same changer.
        engine::Color c = changer->colorForTint;
        c.r = value;
        SetSetting(*changer, &ColorChanger::colorForTint, c);
    }
}

void BuildingCreator::ChangeTintGreen(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        engine::Color c = changer->colorForTint;
        c.g = value;
        SetSetting(*changer, &ColorChanger::colorForTint, c);
    }
}

void BuildingCreator::ChangeTintBlue(float value) {
    if (auto* changer = SelectedSettings<ColorChanger>(S::ColorChanger)) {
        engine::Color c = changer->colorForTint;
        c.b = value;
        SetSetting(*changer, &ColorChanger::colorForTint, c);
    }
}

}  // namespace vantorra
