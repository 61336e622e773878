#pragma once
// Pointer input: the events of the mouse and the touch screen, and the system that feeds them to
// the UI and to input actions (see engine/input_action.h and engine/player_input.h).
//
// Every pointer event passes through the InputSystem, which queues it and dispatches it at the
// start of the frame (EngineSystem::BeginFrame) once the unscaled clock has reached its time:
//   1. the UI's pointer handlers see it first (registration order; the first that does not answer
//      NotHandled ends the walk);
//   2. then the enabled input actions see it, unless a handler answered Swallowed.
// Hold thresholds of the actions (the tap turning into a slow tap) are evaluated on unscaled time,
// at the time of each event and once per frame, so a paused game (time scale 0) still taps.
//
// Keys the game listens to (KeyCode) are queued the same way and dispatched with the pointer
// events; GetKeyDown reports a press during the frame that dispatched it, so every component
// that asks in that frame sees it once.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/math.h"
#include "engine/world.h"

union SDL_Event;

namespace engine {

class InputAction;

struct PointerEvent {
    enum class Phase { Down, Move, Up };
    enum class Source { Touch, Mouse };
    enum class Button { Primary, Secondary };  // touch and left mouse button / right mouse button

    // 0 is the primary pointer: the mouse, or the first finger on the screen. A second finger
    // touching while the first is down is 1, a third 2, and so on.
    int pointerId = 0;
    Phase phase = Phase::Move;
    // Screen pixels, origin at the bottom-left corner, y up (see engine::Screen).
    Vector2 position;
    // Unscaled seconds on the World's clock (Time::unscaledTime).
    double time = 0.0;
    Source source = Source::Touch;
    // Which mouse button went down or up; Primary for touches and for moves. UI controls react
    // to Primary only.
    Button button = Button::Primary;
};

// What a pointer handler of the UI did with an event.
enum class PointerEventResult {
    NotHandled,  // not over a control: the next handler and the actions see it
    Handled,     // a control used it; the game's actions still see it
    Swallowed,   // a blocking cover ate it: the actions do not see it
};
using PointerHandler = std::function<PointerEventResult(const PointerEvent&)>;

// The keys the game reads, whatever the device: Escape is the desktop's Esc key and the back
// button of a phone or a browser; Undo is Ctrl+Z, Redo is Ctrl+Y or Ctrl+Shift+Z.
enum class KeyCode { Escape, Undo, Redo };

class InputSystem final : public EngineSystem {
   public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // The running World's input system (created on first use).
    static InputSystem& Current() { return World::Current().System<InputSystem>(); }

    // ---- sources
    // Converts an SDL mouse button / motion or touch finger event to a PointerEvent (window
    // coordinates scaled to Screen pixels, y flipped) and queues it at the current unscaled time.
    // Returns false for events that are not pointer events (and for SDL's synthesized mouse
    // events of touches, which would count the finger twice). A touch screen is the finger; a
    // touch pad (an indirect touch device, whose fingers SDL reports in pad coordinates) is left
    // to the mouse pointer it moves. A key press of a KeyCode (not a key repeat) is queued too.
    bool HandleSdlEvent(const SDL_Event& event);
    // The same, queued at unscaled `time`: the window's frame loop stamps the events it polls with
    // the time of the frame that dispatches them, as a script's events are.
    bool HandleSdlEvent(const SDL_Event& event, double time);
    // Queues an event; it is dispatched in the first BeginFrame whose unscaled time has reached
    // `event.time` (an event in the past is dispatched in the next frame, in queue order).
    void QueuePointerEvent(const PointerEvent& event);

    // ---- test injection: fingers (touch) and the mouse at exact unscaled times
    void Press(double time, Vector2 position, int pointerId = 0);
    void Move(double time, Vector2 position, int pointerId = 0);
    void Release(double time, int pointerId = 0);  // at the finger's last position
    void MousePress(double time, Vector2 position,
                    PointerEvent::Button button = PointerEvent::Button::Primary);
    void MouseMove(double time, Vector2 position);
    void MouseRelease(double time, PointerEvent::Button button = PointerEvent::Button::Primary);
    // The wheel and the middle button (desktop conveniences; no UI control or action uses them).
    void MouseWheel(double time, Vector2 notches);
    void MouseMiddle(double time, bool down);

    // Wheel notches turned in the events dispatched this frame (y > 0: away from the user), and
    // whether the middle button is down.
    Vector2 MouseWheelDelta() const { return wheelDelta_; }
    bool IsMouseMiddleDown() const { return middleDown_; }

    // ---- observing
    // Called with every event as it is dispatched, before the UI's handlers (a recording of the
    // run); an empty function removes it. It must not queue events.
    void SetDispatchObserver(std::function<void(const PointerEvent&)> observer) {
        observer_ = std::move(observer);
    }

    // A press of `key` at unscaled `time`.
    void KeyPress(double time, KeyCode key);

    // ---- the UI's hook
    // Returns an id for RemovePointerHandler.
    int AddPointerHandler(PointerHandler handler);
    void RemovePointerHandler(int id);

    // ---- state after the events dispatched so far
    bool IsPointerDown(int pointerId = 0) const;
    // The last position of the pointer (a lifted finger keeps its last position).
    Vector2 PointerPosition(int pointerId = 0) const;
    size_t QueuedEventCount() const { return queue_.size(); }
    // True during the frame in which a press of `key` was dispatched.
    bool GetKeyDown(KeyCode key) const;

    void BeginFrame() override;

    // Device controls that actions bind to (the bindings of the Gameplay map).
    enum class Control {
        PointerPress,  // the primary touch or the left mouse button
        MouseLeft,
        MouseRight,
        PointerPosition,  // the primary touch or the mouse
        MousePosition,
        Touch0Press,
        Touch0Position,
        Touch0Delta,
        Touch1Press,
        Touch1Position,
        Touch1Delta,
        Count
    };
    struct ControlState {
        bool pressed = false;
        Vector2 value;
        unsigned long long stamp = 0;  // raised on every change (the latest binding wins)
    };
    const ControlState& control(Control c) const { return controls_[static_cast<size_t>(c)]; }

   private:
    friend class InputAction;
    void Register(InputAction* action);
    void Unregister(InputAction* action);
    void Dispatch(const PointerEvent& event);
    void ApplyToControls(const PointerEvent& event);
    void SetPressed(Control c, bool pressed);
    void SetValue(Control c, Vector2 value);
    void AddDelta(Control c, Vector2 delta);
    void NotifyActions(double time);
    void QueueFinger(PointerEvent::Phase phase, double time, Vector2 position, int pointerId);
    void QueueMouse(PointerEvent::Phase phase, double time, Vector2 position, PointerEvent::Button button);

    struct Pointer {
        bool down = false;
        Vector2 position;
    };
    std::vector<PointerEvent> queue_;  // sorted by time, stable
    struct KeyEvent {
        double time;
        KeyCode key;
    };
    std::vector<KeyEvent> keyQueue_;  // sorted by time, stable
    std::vector<KeyCode> keysDown_;   // dispatched in this frame
    double lastEventTime_ = 0.0;
    std::map<int, PointerHandler> handlers_;
    int nextHandlerId_ = 1;
    std::map<int, Pointer> pointers_;  // touch fingers by pointer id
    Pointer mouse_;
    Vector2 primaryPosition_;
    std::map<int, bool> actionsSawDown_;            // downs the actions saw (so they must see the up)
    std::map<int64_t, int> sdlFingers_;             // SDL finger id -> pointer id
    std::map<int, Vector2> queuedFingerPositions_;  // injection: where Release happens
    Vector2 queuedMousePosition_;
    struct WheelOrMiddle {
        double time;
        Vector2 notches;
        int middle;  // -1 no change, 0 up, 1 down
    };
    void QueueWheelOrMiddle(const WheelOrMiddle& e);
    std::vector<WheelOrMiddle> extraMouse_;  // sorted by time, stable
    Vector2 wheelDelta_;
    bool middleDown_ = false;
    ControlState controls_[static_cast<size_t>(Control::Count)];
    bool deltaTouched_[2] = {false, false};
    unsigned long long stampCounter_ = 0;
    std::vector<InputAction*> actions_;
    std::function<void(const PointerEvent&)> observer_;
};

}  // namespace engine
