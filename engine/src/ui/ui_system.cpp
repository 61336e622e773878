// The UI's frame work, part one: rectangles, canvases, the registry of canvases and the widget
// states. The layout pass, scroll views and drawing have files of their own (ui_*.cpp).

#include "ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {

using detail::UiSystem;

// ---------------------------------------------------------------- RectTransform

Vector2 RectTransform::offsetMin() const {
    // Distance of the lower left corner from the anchors. With an anchored position of 10, a size
    // delta of 100 and a pivot of 0.25, offsetMin is -15 and offsetMax is 85.
    return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition + Vector2{sizeDelta.x * (1.0f - pivot.x), sizeDelta.y * (1.0f - pivot.y)};
}
// Moves the lower left corner and keeps offsetMax where it is. In the example of offsetMin,
// setting 5 gives d = 20, a size delta of 80 and an anchored position of 25, and offsetMax is
// still 85.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += Vector2{d.x * (1.0f - pivot.x), d.y * (1.0f - pivot.y)};
}
// The mirror image: offsetMin stays put. Raising offsetMax from 85 to 105 in the same example
// gives a size delta of 120 and an anchored position of 15, so offsetMin is still -15.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Vector2{d.x * pivot.x, d.y * pivot.y};
}
// With a zero size delta both offsets are zero whatever the pivot is, so the rectangle equals the
// parent's.
void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // The parent's share of the size is what the last layout saw.
    int a = axis == Axis::Horizontal ? 0 : 1;
    float current = a == 0 ? rect_.width : rect_.height;
    float delta = a == 0 ? sizeDelta.x : sizeDelta.y;
    // A laid out width of 300 with a size delta of -20 means the anchors contribute 320; asking
    // for 200 then sets the size delta to -120. rect_ itself does not change here.
    float parentPart = current - delta;
    if (a == 0)
        sizeDelta.x = size - parentPart;
    else
        sizeDelta.y = size - parentPart;
}

// Corners run from lower left through upper left and upper right to lower right, in the
// rectangle's own axes. They come from rect_, so they show the last layout and not later changes
// to the anchored position.
void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    corners[0] = m.MultiplyPoint({rect_.x, rect_.y, 0});
    corners[1] = m.MultiplyPoint({rect_.x, rect_.y + rect_.height, 0});
    corners[2] = m.MultiplyPoint({rect_.x + rect_.width, rect_.y + rect_.height, 0});
    corners[3] = m.MultiplyPoint({rect_.x + rect_.width, rect_.y, 0});
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    // Inverse of the 2D part of the world matrix (a zero scale maps everything onto the pivot).
    const Matrix4x4& m = transform()->localToWorldMatrix();
    // World x and y are taken as screen coordinates. The translation is removed first, then the
    // 2x2 part is inverted: with a scale of 2 and an origin at 100, screen 140 becomes local 20.
    float a = m(0, 0), b = m(0, 1), c = m(1, 0), d = m(1, 1);
    float det = a * d - b * c;
    // No inverse exists, so the answer is a point far outside any ordinary rectangle, and
    // ContainsScreenPoint reports a miss.
    if (std::fabs(det) < 1e-12f) return {1e30f, 1e30f};
    float x = screen.x - m(0, 3), y = screen.y - m(1, 3);
    return {(d * x - b * y) / det, (-c * x + a * y) / det};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    return rect_.Contains(ScreenToLocal(screen));
}

// ---------------------------------------------------------------- Canvas

float Canvas::ScaleFor(Vector2 reference, float match, float width, float height) {
    // The logarithms below need positive ratios; a missing reference or an empty screen falls back
    // to no scaling.
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1.0f;
    // Blending in log space makes doubling and halving cancel out. A 2000x500 screen with a
    // 1000x1000 reference and a match of 0.5 gives logs of 1 and -1, hence a scale of 1, where a
    // plain average of 2 and 0.5 would give 1.25.
    float lw = std::log2(width / reference.x), lh = std::log2(height / reference.y);
    return std::exp2(mathf::LerpUnclamped(lw, lh, mathf::Clamp01(match)));
}

float Canvas::scaleFactor() const {
    return ScaleFor(referenceResolution, matchWidthOrHeight, static_cast<float>(Screen::width),
                    static_cast<float>(Screen::height));
}

void Canvas::OnEnable() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    World::Current().System<EventSystem>();
    auto& ui = UiSystem::Of();
    // Each enabling draws a new number, so a canvas that is switched off and on again goes behind
    // the others of its sortingOrder in the list, and is drawn after them.
    enableOrder_ = ui.NextOrder();
    ui.Register(this);
}

void Canvas::OnDisable() { UiSystem::Of().Unregister(this); }

namespace detail {

UiSystem& UiSystem::Of() { return World::Current().System<UiSystem>(); }

void UiSystem::Register(Canvas* canvas) {
    // Registering twice keeps a single entry. The list holds plain pointers and owns nothing, so
    // OnDisable has to take the canvas out again.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    // Forgets that this frame was already laid out, so that EnsureLayout also covers a canvas
    // enabled in mid-frame.
    layoutFrame_ = -1;
}
void UiSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }

// A canvas counts as nested when any ancestor carries an enabled Canvas; a disabled one further up
// does not hide it from the list.
std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        bool nested = false;
        for (Transform* t = c->transform()->parent(); t && !nested; t = t->parent())
            if (auto* other = t->gameObject()->GetComponent<Canvas>(); other && other->enabled())
                nested = true;
        if (!nested) out.push_back(c);
    }
    // A lower sortingOrder comes first and so is drawn underneath; ties go to the canvas enabled
    // earlier.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    });
    return out;
}

// ---------------------------------------------------------------- widget state

void UiSystem::UpdateWidgets(GameObject* go, bool advance) {
    // Handles the components of this one object and does not descend into its children. Widgets
    // express their state through anchors, tints and flags, which layout and drawing then pick up.
    for (const auto& component : go->components()) {
        Component* c = component.get();
        if (auto* s = dynamic_cast<Selectable*>(c)) {
            if (Graphic* g = s->targetGraphic.get()) {
                // Being disabled wins over being pressed, so a widget disabled during a press
                // shows disabledColor at once.
                Color tint = !s->IsInteractable() ? s->disabledColor
                                                  : (s->pressed_ ? s->pressedColor : s->normalColor);
                g->stateTint_ = tint;
            }
            if (auto* slider = dynamic_cast<Slider*>(s)) {
                float t = slider->normalizedValue();
                const bool horizontal = slider->direction == SliderDirection::LeftToRight ||
                                        slider->direction == SliderDirection::RightToLeft;
                const bool reverse = slider->direction == SliderDirection::RightToLeft ||
                                     slider->direction == SliderDirection::TopToBottom;
                const int a = horizontal ? 0 : 1;
                auto setAxis = [a](Vector2& v, float value) { (a == 0 ? v.x : v.y) = value; };
                if (RectTransform* fill = slider->fillRect.get()) {
                    Vector2 mn = fill->anchorMin, mx = fill->anchorMax;
                    // At t = 0.3 the fill spans 0..0.3 of its parent, or 0.7..1 when reversed.
                    // Across the slider it is anchored to the full 0..1.
                    setAxis(mn, reverse ? 1.0f - t : 0.0f);
                    setAxis(mx, reverse ? 1.0f : t);
                    (a == 0 ? mn.y : mn.x) = 0.0f;
                    (a == 0 ? mx.y : mx.x) = 1.0f;
                    fill->anchorMin = mn;
                    fill->anchorMax = mx;
                }
                if (RectTransform* handle = slider->handleRect.get()) {
                    // Both anchors meet at one point along the slider, so the handle's length
                    // there comes from its sizeDelta alone and does not change with the value.
                    float at = reverse ? 1.0f - t : t;
                    Vector2 mn = handle->anchorMin, mx = handle->anchorMax;
                    setAxis(mn, at);
                    setAxis(mx, at);
                    (a == 0 ? mn.y : mn.x) = 0.0f;
                    (a == 0 ? mx.y : mx.x) = 1.0f;
                    handle->anchorMin = mn;
                    handle->anchorMax = mx;
                }
            } else if (auto* bar = dynamic_cast<Scrollbar*>(s)) {
                if (RectTransform* handle = bar->handleRect.get()) {
                    const bool horizontal = bar->direction == SliderDirection::LeftToRight ||
                                            bar->direction == SliderDirection::RightToLeft;
                    const bool reverse = bar->direction == SliderDirection::RightToLeft ||
                                         bar->direction == SliderDirection::TopToBottom;
                    float size = mathf::Clamp01(bar->size);
                    // Only the part not covered by the handle is left to travel, which keeps the
                    // handle inside at value 1. Size 0.25 and value 0.4 give 0.3..0.55, or
                    // 0.45..0.7 when reversed.
                    float start = bar->value() * (1.0f - size);
                    if (reverse) start = 1.0f - size - start;
                    if (horizontal) {
                        handle->anchorMin = {start, 0.0f};
                        handle->anchorMax = {start + size, 1.0f};
                    } else {
                        handle->anchorMin = {0.0f, start};
                        handle->anchorMax = {1.0f, start + size};
                    }
                }
            } else if (auto* toggle = dynamic_cast<Toggle*>(s)) {
                if (Graphic* g = toggle->graphic.get()) g->hiddenByToggle_ = !toggle->isOn();
            } else if (auto* field = dynamic_cast<InputField*>(s)) {
                // Copied on every pass, so text written straight to the label is replaced; change
                // the field's own text instead.
                if (Text* label = field->textComponent.get()) label->text = field->text();
                if (Graphic* ph = field->placeholder.get()) ph->hiddenByToggle_ = !field->text().empty();
            }
        } else if (auto* scroll = dynamic_cast<ScrollRect*>(c)) {
            if (!scroll->isActiveAndEnabled() || !scroll->content) continue;
            // A scroll bar moved by someone else (game code, its own drag) scrolls the view.
            for (int axis = 0; axis < 2; ++axis) {
                Scrollbar* bar =
                    axis == 0 ? scroll->horizontalScrollbar.get() : scroll->verticalScrollbar.get();
                bool on = axis == 0 ? scroll->horizontal : scroll->vertical;
                // Compares with the value SyncScrollbars stored last, so the view's own updates do
                // not come back as input. A negative stored value holds this off, and during a
                // drag the view leads and the bar follows.
                if (bar && on && !scroll->dragging_ && bar->value() != scroll->syncedBar_[axis] &&
                    scroll->syncedBar_[axis] >= 0.0f) {
                    scroll->SetNormalizedAxis(axis, bar->value());
                    // Leftover inertia would carry the view away from the position the bar has
                    // just set.
                    scroll->velocity_ = {};
                }
            }
            // Without `advance` dt is zero: inertia and the elastic spring stand still, while a
            // clamped view is still corrected. An extra layout within a frame therefore does not
            // move time on twice.
            float dt = advance ? Time::unscaledDeltaTime : 0.0f;
            if (!scroll->dragging_ && dt > 0.0f) {
                Vector2& vel = scroll->velocity_;
                if (scroll->inertia && vel.sqrMagnitude() > 1e-4f) {
                    if (!scroll->horizontal) vel.x = 0;
                    if (!scroll->vertical) vel.y = 0;
                    scroll->content->anchoredPosition += vel * dt;
                    // decelerationRate is the share of speed left after one second, whatever the
                    // frame rate: a rate of 0.25 leaves half the speed after half a second.
                    vel *= std::pow(scroll->decelerationRate, dt);
                    // The decay alone never reaches zero, so speeds below one unit per second are
                    // cut off.
                    if (vel.magnitude() < 1.0f) vel = {};
                } else {
                    vel = {};
                }
            }
            // Runs after the bar and inertia moves so that it can correct both, and before
            // SyncScrollbars so that the bars show the corrected position.
            Restrict(*scroll, dt, scroll->dragging_);
            SyncScrollbars(*scroll);
        }
    }
}

}  // namespace detail
}  // namespace engine
