#pragma once
// Small helpers shared by the run controller's and the player controller's source files.

#include <cmath>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace vantorra::detail {

inline void SetActive(const engine::Ref<engine::GameObject>& object, bool value) {
    if (engine::GameObject* go = object.get()) go->SetActive(value);
}

inline void SetAllActive(const std::vector<engine::Ref<engine::GameObject>>& objects, bool value) {
    for (const auto& object : objects) SetActive(object, value);
}

// The object's position in the plane, or `fallback` when the object is gone.
inline engine::Vector2 Flat(const engine::Ref<engine::GameObject>& object, engine::Vector2 fallback) {
    if (engine::GameObject* go = object.get()) return go->transform()->position().xy();
    return fallback;
}

inline void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

inline void SetFill(const engine::Ref<engine::Image>& image, float amount) {
    if (engine::Image* i = image.get()) i->fillAmount = amount;
}

// The smoothing rule of the screen effects: a value moves the fraction f of its remaining
// distance to the target per frame, f = rate × 10 × frame time clamped to 0..1.
inline float SmoothingFraction(float rate, float dt) { return engine::mathf::Clamp01(rate * 10.0f * dt); }
// std::lerp reaches the target exactly at f = 1 (an effect whose rate covers the whole distance
// in one frame lands on its target).
inline float Toward(float value, float target, float f) { return std::lerp(value, target, f); }
inline engine::Color Toward(engine::Color value, engine::Color target, float f) {
    return {Toward(value.r, target.r, f), Toward(value.g, target.g, f), Toward(value.b, target.b, f),
            Toward(value.a, target.a, f)};
}
// Moves an effect's progress toward 1; true when it passed `end` (then it restarts at 0).
inline bool AdvanceProgress(float& progress, float f, float end) {
    progress = Toward(progress, 1.0f, f);
    if (progress <= end) return false;
    progress = 0.0f;
    return true;
}

}  // namespace vantorra::detail
