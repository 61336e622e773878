#pragma once
// Input actions: a named input (a button or a value) bound to device controls, reporting phases
// to its subscribers.
//
// Button actions. Without interactions a press reports started and performed, the release
// canceled. Interactions change what a press means:
// - "Tap" (0.2 s): press -> started(Tap); release within 0.2 s -> performed(Tap); held longer ->
//   canceled(Tap).
// - "SlowTap" (0.5 s): press -> started(SlowTap); release after 0.5 s -> performed(SlowTap), before
//   -> canceled(SlowTap).
// - "Tap,SlowTap": press -> started(Tap); release within 0.2 s -> performed(Tap); held longer, the
//   slow tap takes over -> started(SlowTap), then performed(SlowTap) on a release after 0.5 s or
//   canceled(SlowTap) on an earlier one.
// Value actions (Vector2 positions and deltas): the first change away from (0, 0) reports started
// and performed, each further change performed, a return to (0, 0) canceled.
//
// Callbacks run on the main thread at the start of the frame (InputSystem::BeginFrame). They may
// subscribe, unsubscribe, enable and disable actions, also the one reporting. An exception leaving
// a callback is logged and the other callbacks still run.
//
// Copying an action makes a new, disabled action with the same definition and no subscribers
// (components holding actions stay copyable for Instantiate).

#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"

namespace engine {

enum class InputActionType { Button, Value };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
enum class InputInteraction { None, Tap, SlowTap };

// The default press durations of the interactions.
inline constexpr double kTapTime = 0.2;
inline constexpr double kSlowTapTime = 0.5;

class InputAction {
   public:
    // What a callback receives (valid during the callback).
    struct CallbackContext {
        const InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::Waiting;
        InputInteraction interaction = InputInteraction::None;
        double time = 0.0;       // unscaled time of the report
        double startTime = 0.0;  // unscaled time of the press that began it
        Vector2 value;           // for value actions; (1, 0) or (0, 0) for buttons

        bool started() const { return phase == InputActionPhase::Started; }
        bool performed() const { return phase == InputActionPhase::Performed; }
        bool canceled() const { return phase == InputActionPhase::Canceled; }
        double duration() const { return time - startTime; }
        // "Tap", "SlowTap" or "" for no interaction.
        const char* interactionName() const;
        template <class T>
        T ReadValue() const;
        bool ReadValueAsButton() const { return value.x >= 0.5f; }
    };
    using Callback = std::function<void(const CallbackContext&)>;

    // A list of subscribers of one phase. Add returns an id for Remove.
    class Event {
       public:
        int Add(Callback callback);
        void Remove(int id);
        size_t size() const { return callbacks_.size(); }

       private:
        friend class InputAction;
        std::vector<std::pair<int, Callback>> callbacks_;
        int nextId_ = 1;
    };

    // `interactions`: "", "Tap", "SlowTap" or "Tap,SlowTap" (throws std::invalid_argument on any
    // other name). `initialStateCheck`: a value action reports the current value in the first frame
    // after it is enabled.
    InputAction(std::string name, InputActionType type, std::vector<InputSystem::Control> bindings,
                const std::string& interactions = "", bool initialStateCheck = false);
    InputAction(const InputAction& other);
    InputAction& operator=(const InputAction& other);
    ~InputAction();

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    const std::vector<InputInteraction>& interactions() const { return interactions_; }

    // Enabling subscribes the action to the running World's InputSystem; without a World it stays
    // silent. Disabling an action in progress reports canceled first.
    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    // A button is pressed while any bound control is down (whatever the interactions report).
    bool IsPressed() const { return pressed_; }
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    template <class T>
    T ReadValue() const;

    Event started;
    Event performed;
    Event canceled;

   private:
    friend class InputSystem;
    // The bound controls changed (or the clock moved) at unscaled `time`.
    void Update(const InputSystem& system, double time);
    void CheckTimeout(double time);
    void Report(InputActionPhase phase, InputInteraction interaction, double time);
    void Reset();
    void Detach() { system_ = nullptr; }

    std::string name_;
    InputActionType type_;
    std::vector<InputSystem::Control> bindings_;
    std::vector<InputInteraction> interactions_;
    bool initialStateCheck_ = false;

    InputSystem* system_ = nullptr;
    bool enabled_ = false;
    bool needsInitialCheck_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    bool pressed_ = false;
    Vector2 value_;
    double pressTime_ = 0.0;
    size_t driving_ = 0;      // index of the interaction that drives the current press
    bool pressLive_ = false;  // a press is being judged by the interactions
    long long pressedFrame_ = -1;
    long long releasedFrame_ = -1;
};

template <>
inline Vector2 InputAction::CallbackContext::ReadValue<Vector2>() const {
    return value;
}
template <>
inline float InputAction::CallbackContext::ReadValue<float>() const {
    return value.x;
}
template <>
inline Vector2 InputAction::ReadValue<Vector2>() const {
    return value_;
}
template <>
inline float InputAction::ReadValue<float>() const {
    return value_.x;
}

}  // namespace engine
