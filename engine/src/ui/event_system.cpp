/*
 * Turns pointer, key and text input into actions on UI controls. A press raycasts once and stores
 * a press target and a drag target in the state kept per pointer id; later moves and the release
 * work on those stored targets, whatever then lies under the pointer. A gesture ends either as a
 * click or as a drag, since starting a drag clears the click eligibility. Focus is the usual path
 * for changing the focused input field, and EndFrame cleans up when that field is gone or
 * inactive. The result of the press is returned for the whole gesture.
 */
#include "engine/event_system.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/ui.h"
#include "ui_system.h"

namespace engine {

using detail::UiSystem;

EventSystem::EventSystem() : alive_(std::make_shared<bool>(true)) {
    // The handler outlives us in the InputSystem (systems are torn down together): it checks
    // that this EventSystem still exists.
    std::weak_ptr<bool> alive = alive_;
    World::Current().System<InputSystem>().AddPointerHandler([alive, this](const PointerEvent& e) {
        // lock gives null once the member is destroyed, and the flag is false from the
        // destructor's body on. Either way the captured this is not touched.
        auto flag = alive.lock();
        return flag && *flag ? HandlePointer(e) : PointerEventResult::NotHandled;
    });
}

EventSystem::~EventSystem() { *alive_ = false; }

Graphic* EventSystem::RaycastAt(Vector2 screen) {
    auto& ui = UiSystem::Of();
    // Rectangles must be those of the current frame before they are hit-tested.
    ui.EnsureLayout();
    return ui.Raycast(screen);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    auto it = pointers_.find(pointerId);
    // A pointer that is not pressed does not count, so a hovering mouse gives false.
    if (it == pointers_.end() || !it->second.down) return false;
    return RaycastAt(it->second.position) != nullptr;
}

InputField* EventSystem::focusedField() const { return focused_.get(); }

void EventSystem::Focus(InputField* field) {
    InputField* old = focused_.get();
    if (old == field) return;
    // The reference changes before onEndEdit runs, so a listener that asks for the focused field
    // gets the new one, not the one just ended.
    focused_ = field;
    if (old) {
        old->focused_ = false;
        // Text input is switched off just when no field takes over. Going from one field to
        // another calls the hook once, with true.
        if (!field && textInputHook) textInputHook(false);
        old->onEndEdit.Invoke(std::string("InputField '") + old->name() + "' onEndEdit", old->text());
    }
    if (field) {
        field->focused_ = true;
        if (textInputHook) textInputHook(true);
    }
}

void EventSystem::HandleTextInput(const std::string& utf8) {
    if (InputField* f = focused_.get(); f && f->IsInteractable()) f->InsertText(utf8);
}

// Backspace edits; every other key passed in ends the editing, and Focus then raises onEndEdit.
void EventSystem::HandleKey(Key key) {
    InputField* f = focused_.get();
    if (!f) return;
    if (key == Key::Backspace) {
        if (f->IsInteractable()) f->Backspace();
    } else {
        Focus(nullptr);
    }
}

void EventSystem::EndFrame() {
    InputField* f = focused_.get();
    // A valid id with a null pointer means the field was destroyed while focused. Focus(nullptr)
    // could not clear that case: it sees null on both sides and returns early. This path does not
    // raise onEndEdit.
    if (focused_.id().valid() && (!f || !f->isActiveAndEnabled())) {
        if (f) f->focused_ = false;
        focused_ = nullptr;
        if (textInputHook) textInputHook(false);
    }
}

PointerEventResult EventSystem::HandlePointer(const PointerEvent& e) {
    // Tested before the map lookup, so secondary buttons neither create nor disturb a pointer
    // state.
    if (e.button == PointerEvent::Button::Secondary) return PointerEventResult::NotHandled;
    PointerState& ps = pointers_[e.pointerId];
    ps.position = e.position;
    switch (e.phase) {
        case PointerEvent::Phase::Down:
            Press(ps, e);
            return ps.pressResult;
        case PointerEvent::Phase::Move:
            if (!ps.down) return PointerEventResult::NotHandled;
            if (ps.dragging) {
                Drag(ps, e, false);
            } else if (ps.dragTarget && Vector2::Distance(e.position, ps.pressPosition) >= dragThreshold) {
                // From here on the gesture is a drag: lifting the pointer no longer clicks, and
                // the control under it loses its pressed look. With a threshold of 10, a move of 9
                // still ends as a click.
                ps.dragging = true;
                ps.eligibleForClick = false;
                if (auto* s = dynamic_cast<Selectable*>(ps.pressTarget.get())) s->pressed_ = false;
                Drag(ps, e, true);
            }
            return ps.pressResult;
        case PointerEvent::Phase::Up: {
            if (!ps.down) return PointerEventResult::NotHandled;
            // ps refers into pointers_, so the result is copied before erase destroys the state.
            PointerEventResult result = ps.pressResult;
            Release(ps, e);
            pointers_.erase(e.pointerId);
            return result;
        }
    }
    return PointerEventResult::NotHandled;
}

namespace {

// The first control above (and including) the hit graphic's object.
Selectable* PressTargetOf(Graphic* hit) {
    // An enabled control that is not interactable is still returned. It takes the press itself
    // instead of passing it on to a control further up.
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled()) return s;
    return nullptr;
}

// Searched apart from the press target, so a button inside a scroll view yields both: the button
// for a click, the ScrollRect for a drag.
Component* DragTargetOf(Graphic* hit) {
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->gameObject()->components()) {
            Component* p = c.get();
            if (!p->enabled()) continue;
            if (dynamic_cast<Slider*>(p) || dynamic_cast<Scrollbar*>(p) || dynamic_cast<ScrollRect*>(p))
                return p;
        }
    return nullptr;
}

// Finds the space in which the content's anchored position moves: its parent, or else the viewport
// or the ScrollRect itself.
RectTransform* ContentSpace(const ScrollRect& scroll) {
    RectTransform* content = scroll.content.get();
    if (content)
        if (Transform* p = content->transform()->parent())
            if (auto* rt = p->gameObject()->GetComponent<RectTransform>()) return rt;
    return scroll.viewport ? scroll.viewport.get() : scroll.GetComponent<RectTransform>();
}

}  // namespace

void EventSystem::Press(PointerState& ps, const PointerEvent& e) {
    // A second Down without an Up starts afresh, with nothing left over from the old gesture.
    ps = PointerState{};
    ps.down = true;
    ps.position = ps.pressPosition = e.position;
    Graphic* hit = RaycastAt(e.position);
    Selectable* press = PressTargetOf(hit);
    Component* drag = DragTargetOf(hit);
    // Stands before the return for a miss, so pressing beside the UI also ends editing. Pressing
    // the focused field itself keeps the focus.
    if (InputField* f = focused_.get(); f && press != f) Focus(nullptr);
    if (!hit) {
        ps.pressResult = PointerEventResult::NotHandled;
        return;
    }
    ps.pressTarget = press;
    ps.dragTarget = drag;
    // Swallowed means that a graphic was hit but no control belongs to it.
    ps.pressResult = press || drag ? PointerEventResult::Handled : PointerEventResult::Swallowed;
    if (press) {
        ps.eligibleForClick = true;
        if (press->IsInteractable()) press->pressed_ = true;
    }
    // Sliders and scroll bars follow the pointer from the press on.
    if (dynamic_cast<Slider*>(drag) || dynamic_cast<Scrollbar*>(drag)) {
        ps.dragging = true;
        ps.eligibleForClick = false;
        if (auto* slider = dynamic_cast<Slider*>(drag); slider && slider->IsInteractable()) {
            // Recorded so that Release can pair onPointerUp with this call.
            ps.sliderDown = true;
            slider->onPointerDown.Invoke(std::string("Slider '") + slider->name() + "' onPointerDown");
        }
        Drag(ps, e, true);
    }
}

void EventSystem::Drag(PointerState& ps, const PointerEvent& e, bool begin) {
    Component* target = ps.dragTarget.get();
    if (!target) return;
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        if (!slider->IsInteractable()) return;
        // The slider takes the pointer's place directly, so its value jumps there on the press.
        if (RectTransform* area = UiSystem::SlidingArea(*slider))
            slider->SetNormalizedValue(UiSystem::AlongDirection(*area, slider->direction, e.position));
        return;
    }
    if (auto* bar = dynamic_cast<Scrollbar*>(target)) {
        if (!bar->IsInteractable()) return;
        RectTransform* area = UiSystem::SlidingArea(*bar);
        if (!area) return;
        float along = UiSystem::AlongDirection(*area, bar->direction, e.position);
        float size = mathf::Clamp01(bar->size);
        if (begin) {
            // The handle travels over 1 - size. With size 0.2 and value 0.5 it covers 0.4..0.6; a
            // press at 0.45 stores the offset 0.05, and moving to 0.65 gives 0.6 / 0.8 = 0.75. A
            // press outside the handle centres the handle on the pointer.
            float start = bar->value() * (1.0f - size);
            ps.grabOffset.x = along >= start && along <= start + size ? along - start : size * 0.5f;
        }
        // A handle that fills the bar has no travel, and the division would be by zero.
        if (size < 1.0f) bar->SetValue((along - ps.grabOffset.x) / (1.0f - size));
        return;
    }
    auto* scroll = dynamic_cast<ScrollRect*>(target);
    if (!scroll || !scroll->isActiveAndEnabled() || !scroll->content) return;
    RectTransform* space = ContentSpace(*scroll);
    if (!space) return;
    Vector2 local = space->ScreenToLocal(e.position);
    if (begin) {
        // The content follows the finger from where it went down (the threshold is not lost).
        scroll->dragging_ = true;
        scroll->velocity_ = {};
        scroll->dragStartPointer_ = space->ScreenToLocal(ps.pressPosition);
        scroll->dragStartContent_ = scroll->content->anchoredPosition;
        scroll->lastDragPointer_ = scroll->dragStartPointer_;
        // This makes dt zero for the first step, so the jump across the threshold does not count
        // as speed.
        scroll->lastDragTime_ = e.time;
    }
    Vector2 delta = local - scroll->dragStartPointer_;
    if (!scroll->horizontal) delta.x = 0;
    if (!scroll->vertical) delta.y = 0;
    Vector2& pos = scroll->content->anchoredPosition;
    Vector2 before = pos;
    // Computed from the start of the drag, not from the last position, so rubber band corrections
    // do not add up from event to event.
    pos = scroll->dragStartContent_ + delta;
    if (scroll->movementType == ScrollRect::MovementType::Elastic) {
        // Past the ends the content follows the finger less and less (a rubber band).
        UiSystem::ScrollBounds b = UiSystem::BoundsOf(*scroll);
        if (b.valid) {
            for (int axis = 0; axis < 2; ++axis) {
                float cMin = axis ? b.contentMin.y : b.contentMin.x,
                      cMax = axis ? b.contentMax.y : b.contentMax.x;
                float vMin = axis ? b.viewMin.y : b.viewMin.x, vMax = axis ? b.viewMax.y : b.viewMax.x;
                float cSize = cMax - cMin, vSize = std::max(vMax - vMin, 1.0f);
                // lo and hi bound the content's minimum edge. Content of 300 in a view 0..100 may
                // range over -200..0; content of 60 may range over 0..40.
                float lo = cSize > vSize ? vMax - cSize : vMin, hi = cSize > vSize ? vMin : vMax - cSize;
                float over = cMin < lo ? cMin - lo : (cMin > hi ? cMin - hi : 0.0f);
                if (over != 0.0f) {
                    // The shown overshoot approaches the view size but never reaches it: 100 past
                    // the end in a view of 100 gives (1 - 1 / 1.55) * 100, about 35. The position
                    // is then corrected by rubber - over.
                    float rubber = (1.0f - 1.0f / (std::fabs(over) * 0.55f / vSize + 1.0f)) * vSize *
                                   (over > 0 ? 1.0f : -1.0f);
                    (axis ? pos.y : pos.x) += rubber - over;
                }
            }
        }
    } else {
        UiSystem::Restrict(*scroll, 0.0f, true);
    }
    double dt = e.time - scroll->lastDragTime_;
    // Events with almost the same time would give an enormous speed, so they leave the velocity as
    // it is.
    if (dt > 1e-4) {
        Vector2 v = (pos - before) / static_cast<float>(dt);
        // Averages the old and new speed: from rest, two steps at 1000 give 500 and then 750.
        scroll->velocity_ = Vector2::Lerp(scroll->velocity_, v, 0.5f);
    }
    scroll->lastDragPointer_ = local;
    scroll->lastDragTime_ = e.time;
    scroll->onValueChanged.Invoke(std::string("ScrollRect '") + scroll->name() + "' onValueChanged",
                                  scroll->normalizedPosition());
}

void EventSystem::Release(PointerState& ps, const PointerEvent& e) {
    // Every slider told of a press hears of its release (also when it went non-interactable
    // meanwhile), so a spring-back slider always returns.
    if (ps.sliderDown)
        if (auto* slider = dynamic_cast<Slider*>(ps.dragTarget.get()))
            slider->onPointerUp.Invoke(std::string("Slider '") + slider->name() + "' onPointerUp");
    if (ps.dragging)
        if (auto* scroll = dynamic_cast<ScrollRect*>(ps.dragTarget.get())) {
            scroll->dragging_ = false;
            if (e.time - scroll->lastDragTime_ > 0.1) scroll->velocity_ = {};  // held still before lifting
        }
    auto* press = dynamic_cast<Selectable*>(ps.pressTarget.get());
    if (press) press->pressed_ = false;
    if (!ps.eligibleForClick || !press || !press->IsInteractable()) return;
    // The release must land on the same control, though not on the same graphic: a label inside
    // the button still counts.
    if (PressTargetOf(RaycastAt(e.position)) != press) return;
    // Set before the control acts, so its listeners already find this click recorded.
    lastClicked_ = press->gameObject();
    ++clickCount_;
    if (auto* button = dynamic_cast<Button*>(press)) {
        button->Press();
    } else if (auto* toggle = dynamic_cast<Toggle*>(press)) {
        toggle->SetIsOn(!toggle->isOn());
    } else if (auto* field = dynamic_cast<InputField*>(press)) {
        Focus(field);
    }
}

}  // namespace engine
