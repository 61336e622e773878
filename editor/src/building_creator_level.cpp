// BuildingCreator: the level settings. The level's header (name, author, comment, difficulty),
// its base colour and background picture, its length (where the finish line stands) and the start
// marker from which test play and the music test begin. The marker is not saved.
#include <string>

#include "editor/building_creator.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/ui.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;

namespace {

// The camera object keeps this far above the start marker.
constexpr float kViewAboveMarker = 6.0f;

float SliderValue(const engine::Ref<engine::Slider>& slider, float fallback) {
    const engine::Slider* s = slider.get();
    return s ? s->value() : fallback;
}

void SetSliderSilently(const engine::Ref<engine::Slider>& slider, float value) {
    if (engine::Slider* s = slider.get()) s->SetValueWithoutNotify(value);
}

}  // namespace

// ---------------------------------------------------------------- the start marker

void BuildingCreator::PlaceMarker(Vector3 position) {
    GameObject* marker = playerHolder.get();
    if (!marker) return;
    marker->transform()->SetPosition(position);
    // The follow step: the view keeps the marker in sight.
    if (GameObject* view = cam.get()) {
        const Vector3 at = view->transform()->position();
        view->transform()->SetPosition({position.x, position.y + kViewAboveMarker, at.z});
    }
}

void BuildingCreator::MovePlayerPos(float fraction) {
    const GameObject* marker = playerHolder.get();
    if (!marker) return;
    const Vector3 at = marker->transform()->position();
    PlaceMarker({at.x, levelSize * fraction, at.z});
}

void BuildingCreator::ChangeMoverPlayerSlider(float step) {
    engine::Slider* slider = movePlayerSlider.get();
    if (!slider) return;
    slider->SetValueWithoutNotify(slider->value() + step);
    MovePlayerPos(slider->value());
}

void BuildingCreator::StartChangeXPos() {
    if (const GameObject* marker = playerHolder.get()) lastXPos = marker->transform()->position().x;
}

void BuildingCreator::MovePlayerPosHorizontal() {
    const GameObject* marker = playerHolder.get();
    if (!marker) return;
    const Vector3 at = marker->transform()->position();
    PlaceMarker({editor_rules::MarkerDragX(at.x, lastXPos, SliderValue(movePlayerSliderHorizontal, 0.0f)),
                 at.y, at.z});
}

void BuildingCreator::SliderHoriBackToZero() {
    // Back to the middle without moving the marker: the next drag starts from where this one left it.
    SetSliderSilently(movePlayerSliderHorizontal, 0.0f);
    const GameObject* marker = playerHolder.get();
    if (!marker) return;
    const Vector3 at = marker->transform()->position();
    if (const std::optional<float> x = editor_rules::MarkerReleaseX(at.x, lastXPos))
        PlaceMarker({*x, at.y, at.z});
}

void BuildingCreator::PositionXBackToDefault() {
    const GameObject* marker = playerHolder.get();
    if (!marker) return;
    PlaceMarker({0.0f, levelSize * SliderValue(movePlayerSlider, 0.0f), marker->transform()->position().z});
}

// ---------------------------------------------------------------- the level's length

void BuildingCreator::SetNewFinishPosition(GameObject* failurePanel) {
    PlayClick();
    const std::optional<float> length =
        editor_rules::NewLevelLength(levelSize, SliderValue(movePlayerSlider, 0.0f));
    if (!length) {
        if (failurePanel) failurePanel->SetActive(true);
        return;
    }
    levelSize = *length;  // the finish line follows in the next frame
    SetSliderSilently(movePlayerSlider, 1.0f);
    MovePlayerPos(1.0f);
}

void BuildingCreator::ReturnLevelSizetoDefault() {
    PlayClick();
    levelSize = ogLevelSize;
    SetSliderSilently(movePlayerSlider, 1.0f);
    MovePlayerPos(1.0f);
}

// ---------------------------------------------------------------- base colour and background

void BuildingCreator::SetBackColorChannel(int channel, float value) {
    engine::Color color = backgroundColor ? backgroundColor->color : defaultBackColor;
    (channel == 0 ? color.r : channel == 1 ? color.g : color.b) = value;
    ApplyBaseColor(color);
}

void BuildingCreator::ChangeBackColorRed(float value) { SetBackColorChannel(0, value); }
void BuildingCreator::ChangeBackColorGreen(float value) { SetBackColorChannel(1, value); }
void BuildingCreator::ChangeBackColorBlue(float value) { SetBackColorChannel(2, value); }

void BuildingCreator::ReturnBackColorDefault() {
    PlayClick();
    ApplyBaseColor(defaultBackColor);
    SetSliderSilently(BackSliderRed, defaultBackColor.r);
    SetSliderSilently(BackSliderGreen, defaultBackColor.g);
    SetSliderSilently(BackSliderBlue, defaultBackColor.b);
}

void BuildingCreator::ChangeBackgrounds(int32_t which) { ApplyBackground(which); }

// ---------------------------------------------------------------- the header

void BuildingCreator::ChangeLvlName(const std::string& text) {
    lvlName = text;
    ShowLevelName();
}

void BuildingCreator::ChangeComment(const std::string& text) { comment = text; }

void BuildingCreator::ChangeUserName(const std::string& text) { userName = text; }

void BuildingCreator::ChangeDifficulty(float value) { Difficulty = editor_rules::DifficultyOf(value); }

}  // namespace vantorra
