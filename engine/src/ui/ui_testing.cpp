/*
 * Drives the UI from test code by feeding touch events, text and keys straight into the current
 * EventSystem. Objects are found by name, laid out if this frame has not done so yet, and aimed at
 * through the screen position of their rectangle's centre. Clicks and drags run in one go, from
 * Down to Up, without a frame passing in between. Helpers that need a position throw when the
 * object or its RectTransform is missing, while Label returns an empty string.
 */
#include "engine/ui_testing.h"

#include <stdexcept>
#include <string>

#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "ui_system.h"

namespace engine::ui_testing {

namespace {

PointerEvent Event(PointerEvent::Phase phase, Vector2 at) {
    PointerEvent e;
    e.pointerId = 0;
    e.phase = phase;
    e.position = at;
    // The clock does not advance within a helper, so all events of one click or drag carry the
    // same time.
    e.time = Time::unscaledTime;
    e.source = PointerEvent::Source::Touch;
    return e;
}

RectTransform& RectOf(std::string_view name) {
    GameObject* go = Find(name);
    if (!go) throw std::runtime_error("ui_testing: no active object named '" + std::string(name) + "'");
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) throw std::runtime_error("ui_testing: '" + std::string(name) + "' has no RectTransform");
    // Brings rectangles and matrices up to date before the caller turns them into screen points.
    detail::UiSystem::Of().EnsureLayout();
    return *rt;
}

// Uses the middle of the rectangle because the transform's origin lies at the pivot, which may be
// at an edge.
Vector2 Center(const RectTransform& rt) {
    UiRect r = rt.rect();
    return rt.transform()->localToWorldMatrix().MultiplyPoint({r.center().x, r.center().y, 0}).xy();
}

}  // namespace

GameObject* Find(std::string_view name) { return GameObject::Find(name); }

Vector2 CenterOf(std::string_view name) { return Center(RectOf(name)); }

bool ClickAt(Vector2 screen) {
    EventSystem& es = EventSystem::Current();
    auto before = es.clickCount();
    es.HandlePointer(Event(PointerEvent::Phase::Down, screen));
    es.HandlePointer(Event(PointerEvent::Phase::Up, screen));
    return es.clickCount() != before;
}

bool Click(std::string_view name) {
    Vector2 at = CenterOf(name);
    // Looked up before the click, since a click handler may deactivate the object and Find would
    // then miss it. A click that lands on another object makes the result false.
    GameObject* target = Find(name);
    return ClickAt(at) && EventSystem::Current().lastClicked() == target;
}

void Drag(Vector2 from, Vector2 to, int steps) {
    EventSystem& es = EventSystem::Current();
    es.HandlePointer(Event(PointerEvent::Phase::Down, from));
    // Guarantees at least one Move. The last one lands exactly on `to`, so the final position is
    // reported before Up.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        es.HandlePointer(Event(PointerEvent::Phase::Move,
                               Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps))));
    es.HandlePointer(Event(PointerEvent::Phase::Up, to));
}

void DragSlider(std::string_view name, float value) {
    RectTransform& rt = RectOf(name);
    auto* slider = rt.GetComponent<Slider>();
    if (!slider) throw std::runtime_error("ui_testing: '" + std::string(name) + "' has no Slider");
    RectTransform* area = detail::UiSystem::SlidingArea(*slider);
    Vector2 from = slider->handleRect ? Center(*slider->handleRect) : Center(rt);
    // Turns the value into a place on the sliding area, the reverse of AlongDirection. For a range
    // of 0..200, value 50 gives t = 0.25, or 0.75 right to left; on an area with x = -100 and
    // width 400 the latter is local x 200. An empty range uses 0 to avoid dividing by zero.
    float t = slider->maxValue == slider->minValue
                  ? 0.0f
                  : (value - slider->minValue) / (slider->maxValue - slider->minValue);
    t = mathf::Clamp01(t);
    if (slider->direction == SliderDirection::RightToLeft ||
        slider->direction == SliderDirection::TopToBottom)
        t = 1.0f - t;
    UiRect r = area->rect();
    const bool horizontal = slider->direction == SliderDirection::LeftToRight ||
                            slider->direction == SliderDirection::RightToLeft;
    Vector2 local =
        horizontal ? Vector2{r.x + r.width * t, r.center().y} : Vector2{r.center().x, r.y + r.height * t};
    Vector2 to = area->transform()->localToWorldMatrix().MultiplyPoint({local.x, local.y, 0}).xy();
    Drag(from, to);
}

void Type(std::string_view name, std::string_view text, bool submit) {
    // HandleTextInput takes no target, so the click has to come first to choose the field.
    Click(name);
    EventSystem& es = EventSystem::Current();
    es.HandleTextInput(std::string(text));
    if (submit) es.HandleKey(EventSystem::Key::Enter);
}

std::string Label(std::string_view name) {
    GameObject* go = Find(name);
    if (!go) return {};
    // The object's own Text wins over one found among its children, such as the caption of a
    // button.
    if (auto* t = go->GetComponent<Text>()) return t->text;
    if (auto* t = go->GetComponentInChildren<Text>(true)) return t->text;
    return {};
}

}  // namespace engine::ui_testing
