/*
 * Collects input from SDL events and from direct calls such as Press or KeyPress, and plays it out
 * once per frame. Both routes end in three queues sorted by time: pointer events, wheel and middle
 * button changes, and keys. BeginFrame empties each queue up to the current unscaled time. Every
 * pointer event it takes out passes through Dispatch, which shows it to the observer, then to the
 * pointer handlers, then updates the raw pointer state and, unless a handler swallowed it, the
 * controls that the registered actions read. The actions are updated around each event and once
 * more at the end of the frame.
 */
#include <SDL.h>

#include <algorithm>

#include "engine/input.h"
#include "engine/input_action.h"
#include "engine/log.h"

namespace engine {
namespace {

using Control = InputSystem::Control;

// Window coordinates (y down) to Screen pixels (origin bottom-left, y up).
Vector2 WindowToScreen(uint32_t windowId, float x, float y) {
    // Both sizes stay 0 when SDL does not know the window, and the Screen size then stands in,
    // which makes the scale 1. With a 400x300 window and an 800x600 Screen, the point (100, 75) is
    // scaled by 2 and flipped to (200, 450).
    int w = 0;
    int h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) {
        w = Screen::width;
        h = Screen::height;
    }
    float sx = static_cast<float>(Screen::width) / static_cast<float>(w);
    float sy = static_cast<float>(Screen::height) / static_cast<float>(h);
    return {x * sx, static_cast<float>(Screen::height) - y * sy};
}

// Keys of pointer_ downs the actions saw: fingers by id, the mouse buttons below zero.
int DownKey(const PointerEvent& e) {
    // The mouse and the first finger both carry pointerId 0, so the id alone would mix up their
    // presses. Finger 0 gives 0, the primary button -1 and the other button -2.
    if (e.source == PointerEvent::Source::Touch) return e.pointerId;
    return e.button == PointerEvent::Button::Primary ? -1 : -2;
}

// Whether SDL knows `touchId` as an indirect device (a touch pad). A device it does not list (a
// pushed event, SDL video not started) counts as a screen. Asking SDL about an unknown id would
// make it re-enumerate its devices, so the id is looked up in its list first.
bool IsTouchPad(SDL_TouchID touchId) {
    for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i) {
        if (SDL_GetTouchDevice(i) != touchId) continue;
        const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(touchId);
        return type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
    }
    return false;
}

}  // namespace

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    // The list holds plain pointers, so each action still registered has to let go of this system
    // before it disappears.
    for (InputAction* action : actions_) action->Detach();
}

// ---------------------------------------------------------------- sources

bool InputSystem::HandleSdlEvent(const SDL_Event& event) { return HandleSdlEvent(event, Time::unscaledTime); }

// Returns true when the event was taken as input, even if nothing was queued for it, as with a
// repeated finger down. `now` becomes the time stamp that decides which frame plays the event.
bool InputSystem::HandleSdlEvent(const SDL_Event& event, double now) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches. The finger events already count, so
            // taking these too would turn one tap into two presses.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            PointerEvent::Button button;
            // The middle button is no pointer event: it goes to the queue it shares with the
            // wheel, so handlers and actions are not sent it.
            if (event.button.button == SDL_BUTTON_MIDDLE) {
                MouseMiddle(now, event.type == SDL_MOUSEBUTTONDOWN);
                return true;
            }
            if (event.button.button == SDL_BUTTON_LEFT)
                button = PointerEvent::Button::Primary;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                button = PointerEvent::Button::Secondary;
            else
                return false;
            Vector2 p = WindowToScreen(event.button.windowID, static_cast<float>(event.button.x),
                                       static_cast<float>(event.button.y));
            QueueMouse(
                event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Phase::Down : PointerEvent::Phase::Up, now,
                p, button);
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            Vector2 p = WindowToScreen(event.motion.windowID, static_cast<float>(event.motion.x),
                                       static_cast<float>(event.motion.y));
            // A move belongs to no button. Primary is only a filler, which is why ApplyToControls
            // must check the phase before it looks at the button.
            QueueMouse(PointerEvent::Phase::Move, now, p, PointerEvent::Button::Primary);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // With reversed scrolling SDL reports the opposite sign, so the factor -1 gives both
            // settings the same direction.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            MouseWheel(now,
                       Vector2{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)} * flip);
            return true;
        }
        case SDL_KEYDOWN: {
            const SDL_Keycode sym = event.key.keysym.sym;
            // Auto-repeat is dropped, so holding a key down gives a single key press.
            if (event.key.repeat) return false;
            // The back key of Android devices acts as Escape.
            if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                KeyPress(now, KeyCode::Escape);
                return true;
            }
            const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
            const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            // Ctrl+Z is Undo, Ctrl+Shift+Z is Redo, and Ctrl+Y below is Redo as well. Without Ctrl
            // these keys are left to the caller by returning false.
            if (ctrl && sym == SDLK_z) {
                KeyPress(now, shift ? KeyCode::Redo : KeyCode::Undo);
                return true;
            }
            if (ctrl && sym == SDLK_y) {
                KeyPress(now, KeyCode::Redo);
                return true;
            }
            return false;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The reverse of the touch mouse above: a touch that SDL made from the mouse, whose
            // own events are already taken.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // A touch pad's fingers are in pad coordinates: they steer the mouse pointer, whose
            // own events count.
            if (IsTouchPad(event.tfinger.touchId)) return false;
            // Finger coordinates are normalized to the window, y down.
            Vector2 p{event.tfinger.x * static_cast<float>(Screen::width),
                      (1.0f - event.tfinger.y) * static_cast<float>(Screen::height)};
            const int64_t finger = event.tfinger.fingerId;
            if (event.type == SDL_FINGERDOWN) {
                if (sdlFingers_.count(finger)) return true;  // a repeated down: ignore
                // The lowest free id: a finger touching while another is down is the second.
                auto taken = [this](int candidate) {
                    for (const auto& [sdlId, pointerId] : sdlFingers_)
                        if (pointerId == candidate) return true;
                    return false;
                };
                // Ids are reused as fingers lift: with 0 and 1 down, lifting 0 makes the next
                // finger 0 again while the other stays 1.
                int id = 0;
                while (taken(id)) ++id;
                sdlFingers_[finger] = id;
                QueueFinger(PointerEvent::Phase::Down, now, p, id);
                return true;
            }
            auto it = sdlFingers_.find(finger);
            if (it == sdlFingers_.end()) return true;  // a finger that went down before we listened
            int id = it->second;
            if (event.type == SDL_FINGERUP) {
                // The id is free for a new finger at once, although the Up is still to be queued.
                // That works because a later Down with the same time stamp is sorted behind this
                // Up. The id was copied first, since erasing invalidates the iterator.
                sdlFingers_.erase(it);
                QueueFinger(PointerEvent::Phase::Up, now, p, id);
            } else {
                QueueFinger(PointerEvent::Phase::Move, now, p, id);
            }
            return true;
        }
        default:
            return false;
    }
}

// Inserts behind all events with the same or an earlier time, so events with equal times keep the
// order of the calls. With 1.0 and 2.0 queued, a new 2.0 goes last and a 1.5 goes between them.
void InputSystem::QueuePointerEvent(const PointerEvent& event) {
    auto at = std::upper_bound(queue_.begin(), queue_.end(), event.time,
                               [](double t, const PointerEvent& e) { return t < e.time; });
    queue_.insert(at, event);
}

void InputSystem::QueueFinger(PointerEvent::Phase phase, double time, Vector2 position, int pointerId) {
    QueuePointerEvent(
        {pointerId, phase, position, time, PointerEvent::Source::Touch, PointerEvent::Button::Primary});
}

// The mouse always uses pointerId 0, like the first finger; the source tells them apart.
void InputSystem::QueueMouse(PointerEvent::Phase phase, double time, Vector2 position,
                             PointerEvent::Button button) {
    QueuePointerEvent({0, phase, position, time, PointerEvent::Source::Mouse, button});
}

// Remembers the position at the moment of queueing, not of dispatch, because Release takes no
// position and lifts the finger where the latest Press or Move call put it. Calls for one finger
// should therefore be made in the order they are meant to happen.
void InputSystem::Press(double time, Vector2 position, int pointerId) {
    QueueFinger(PointerEvent::Phase::Down, time, position, pointerId);
    queuedFingerPositions_[pointerId] = position;
}

void InputSystem::Move(double time, Vector2 position, int pointerId) {
    QueueFinger(PointerEvent::Phase::Move, time, position, pointerId);
    queuedFingerPositions_[pointerId] = position;
}

void InputSystem::Release(double time, int pointerId) {
    QueueFinger(PointerEvent::Phase::Up, time, queuedFingerPositions_[pointerId], pointerId);
}

void InputSystem::MousePress(double time, Vector2 position, PointerEvent::Button button) {
    QueueMouse(PointerEvent::Phase::Down, time, position, button);
    queuedMousePosition_ = position;
}

void InputSystem::MouseMove(double time, Vector2 position) {
    QueueMouse(PointerEvent::Phase::Move, time, position, PointerEvent::Button::Primary);
    queuedMousePosition_ = position;
}

// Lifts the button at the place of the latest MousePress or MouseMove call.
void InputSystem::MouseRelease(double time, PointerEvent::Button button) {
    QueueMouse(PointerEvent::Phase::Up, time, queuedMousePosition_, button);
}

// The -1 marks an entry that leaves the middle button as it is; MouseMiddle in turn queues no
// notches, so it adds nothing to the wheel.
void InputSystem::MouseWheel(double time, Vector2 notches) { QueueWheelOrMiddle({time, notches, -1}); }

void InputSystem::MouseMiddle(double time, bool down) { QueueWheelOrMiddle({time, {}, down ? 1 : 0}); }

void InputSystem::QueueWheelOrMiddle(const WheelOrMiddle& e) {
    extraMouse_.insert(std::upper_bound(extraMouse_.begin(), extraMouse_.end(), e.time,
                                        [](double t, const WheelOrMiddle& q) { return t < q.time; }),
                       e);
}

void InputSystem::KeyPress(double time, KeyCode key) {
    auto at = std::upper_bound(keyQueue_.begin(), keyQueue_.end(), time,
                               [](double t, const KeyEvent& e) { return t < e.time; });
    keyQueue_.insert(at, {time, key});
}

// True only during the frame whose BeginFrame took the key press out of the queue, since the next
// one clears the list. There is no key release to wait for.
bool InputSystem::GetKeyDown(KeyCode key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

// ---------------------------------------------------------------- UI hook and state

int InputSystem::AddPointerHandler(PointerHandler handler) {
    // Ids count upward and are not handed out again here, so removing an old id a second time
    // cannot hit a newer handler.
    int id = nextHandlerId_++;
    handlers_[id] = std::move(handler);
    return id;
}

void InputSystem::RemovePointerHandler(int id) { handlers_.erase(id); }

bool InputSystem::IsPointerDown(int pointerId) const {
    // Id 0 means the mouse's primary button or the first finger, whichever is held.
    if (pointerId == 0 && mouse_.down) return true;
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

Vector2 InputSystem::PointerPosition(int pointerId) const {
    // For id 0 this is the latest position of either the mouse or the first finger. Other ids give
    // the zero vector until their first event.
    if (pointerId == 0) return primaryPosition_;
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? Vector2{} : it->second.position;
}

// ---------------------------------------------------------------- dispatch

void InputSystem::BeginFrame() {
    const double now = Time::unscaledTime;
    deltaTouched_[0] = deltaTouched_[1] = false;
    wheelDelta_ = {};
    // The small tolerance lets an event stamped with this very frame's time count now, even if the
    // two sums were rounded differently.
    while (!extraMouse_.empty() && extraMouse_.front().time <= now + 1e-9) {
        const WheelOrMiddle& e = extraMouse_.front();
        wheelDelta_ += e.notches;
        // The last change wins: a middle press and release due in the same frame leave the button
        // up.
        if (e.middle >= 0) middleDown_ = e.middle == 1;
        extraMouse_.erase(extraMouse_.begin());
    }
    keysDown_.clear();
    while (!keyQueue_.empty() && keyQueue_.front().time <= now + 1e-9) {
        keysDown_.push_back(keyQueue_.front().key);
        keyQueue_.erase(keyQueue_.begin());
    }
    // The event is copied and removed before Dispatch, because handlers and callbacks may queue
    // more input while it runs. Something they queue for a time already due is still played in
    // this frame.
    while (!queue_.empty() && queue_.front().time <= now + 1e-9) {
        PointerEvent event = queue_.front();
        queue_.erase(queue_.begin());
        // Events injected for a time already past keep their order but never go back in time.
        event.time = std::max(event.time, lastEventTime_);
        // After an event at 2.0, one stamped 1.5 is played as 2.0, so the actions never see time
        // run backwards between events.
        lastEventTime_ = event.time;
        Dispatch(event);
    }
    // A finger that did not move this frame has no delta.
    const Control deltas[2] = {Control::Touch0Delta, Control::Touch1Delta};
    // Runs after all events and before the last update, so the actions see the zero in this same
    // frame. A finger whose moves were swallowed also ends up here, since only ApplyToControls
    // sets the flag.
    for (int i = 0; i < 2; ++i)
        if (!deltaTouched_[i]) SetValue(deltas[i], {});
    // Runs even without any event, so that holds can run out while nothing moves.
    NotifyActions(now);
}

void InputSystem::Dispatch(const PointerEvent& event) {
    if (observer_) World::Guard("pointer event observer", [&] { observer_(event); });
    PointerEventResult result = PointerEventResult::NotHandled;
    if (!handlers_.empty()) {
        // Handlers may add or remove handlers while they run, which would disturb a walk over the
        // live container. One that is removed meanwhile can still receive this event.
        std::vector<PointerHandler> snapshot;
        for (const auto& [id, handler] : handlers_) snapshot.push_back(handler);
        for (const PointerHandler& handler : snapshot) {
            World::Guard("pointer handler", [&] { result = handler(event); });
            if (result != PointerEventResult::NotHandled) break;
        }
    }

    // Updated for swallowed events too: IsPointerDown and PointerPosition report the device
    // itself, whatever the handlers decided.
    Pointer& pointer = event.source == PointerEvent::Source::Mouse ? mouse_ : pointers_[event.pointerId];
    if (event.button == PointerEvent::Button::Primary) {
        if (event.phase == PointerEvent::Phase::Down) pointer.down = true;
        if (event.phase == PointerEvent::Phase::Up) pointer.down = false;
    }
    pointer.position = event.position;
    if (event.pointerId == 0) primaryPosition_ = event.position;

    // Any answer but NotHandled stops the remaining handlers, yet only Swallowed keeps the event
    // from the actions.
    bool toActions = result != PointerEventResult::Swallowed;
    const int key = DownKey(event);
    if (event.phase == PointerEvent::Phase::Down) {
        actionsSawDown_[key] = toActions;
    } else if (event.phase == PointerEvent::Phase::Up) {
        // A release is never lost once the actions saw the press, and never seen without it.
        toActions = actionsSawDown_[key];
        // For a release without a recorded press the lookup above creates an entry that reads
        // false, so the release is dropped and the entry removed again. A press swallowed by a
        // handler likewise hides its release, wherever that happens.
        actionsSawDown_.erase(key);
    }
    if (!toActions) return;
    // Hold thresholds run out before the event is applied, at their own times.
    NotifyActions(event.time);
    // Applying one event between two updates lets the actions see each change by itself. A press
    // and release in the same frame would otherwise cancel out unseen.
    ApplyToControls(event);
    NotifyActions(event.time);
}

void InputSystem::ApplyToControls(const PointerEvent& event) {
    using Phase = PointerEvent::Phase;
    const bool down = event.phase != Phase::Up;
    if (event.source == PointerEvent::Source::Mouse) {
        // A move counts as `down` and carries the Primary button, so without this check moving the
        // mouse would press MouseLeft.
        if (event.phase != Phase::Move)
            SetPressed(
                event.button == PointerEvent::Button::Primary ? Control::MouseLeft : Control::MouseRight,
                down);
        SetValue(Control::MousePosition, event.position);
        SetValue(Control::PointerPosition, event.position);
    } else if (event.pointerId == 0 || event.pointerId == 1) {
        const bool first = event.pointerId == 0;
        const Control press = first ? Control::Touch0Press : Control::Touch1Press;
        const Control position = first ? Control::Touch0Position : Control::Touch1Position;
        const Control delta = first ? Control::Touch0Delta : Control::Touch1Delta;
        // A Down is left out, as the jump from where the last touch ended to where this one starts
        // is no motion.
        if (event.phase != Phase::Down) {
            // Must read the old position before it is overwritten below. Deltas add up over a
            // frame: from (10, 10) to (13, 10) and on to (15, 12) gives (3, 0) and then (5, 2).
            // The first motion of a frame replaces the value left from the frame before.
            Vector2 motion = event.position - control(position).value;
            bool& touched = deltaTouched_[first ? 0 : 1];
            SetValue(delta, touched ? control(delta).value + motion : motion);
            touched = true;
        }
        SetValue(position, event.position);
        if (event.phase != Phase::Move) SetPressed(press, down);
        if (first) SetValue(Control::PointerPosition, event.position);
    }
    // Derived from both sources, so it stays pressed until the finger and the left button are both
    // up.
    SetPressed(Control::PointerPress,
               control(Control::Touch0Press).pressed || control(Control::MouseLeft).pressed);
}

// Only a real change gets a new stamp. The counter is shared by all controls, so stamps also tell
// which of two controls changed later.
void InputSystem::SetPressed(Control c, bool pressed) {
    ControlState& state = controls_[static_cast<size_t>(c)];
    if (state.pressed == pressed) return;
    state.pressed = pressed;
    state.value = pressed ? Vector2{1, 0} : Vector2{};
    state.stamp = ++stampCounter_;
}

void InputSystem::SetValue(Control c, Vector2 value) {
    ControlState& state = controls_[static_cast<size_t>(c)];
    if (state.value == value) return;
    state.value = value;
    state.stamp = ++stampCounter_;
}

void InputSystem::NotifyActions(double time) {
    if (actions_.empty()) return;
    // Callbacks may enable or disable actions (and so change the list): walk a copy and skip
    // actions that left it.
    // Value actions first: a press callback that reads the pointer position must see the
    // position of the press, not the one before it.
    std::vector<InputAction*> snapshot = actions_;
    // Actions that a callback adds are not in the copy and wait for the next call.
    for (InputActionType pass : {InputActionType::Value, InputActionType::Button})
        for (InputAction* action : snapshot)
            if (action->type() == pass &&
                std::find(actions_.begin(), actions_.end(), action) != actions_.end())
                action->Update(*this, time);
}

// A second registration is ignored, so an action is updated once per call of NotifyActions.
void InputSystem::Register(InputAction* action) {
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) actions_.push_back(action);
}

void InputSystem::Unregister(InputAction* action) { std::erase(actions_, action); }

}  // namespace engine
