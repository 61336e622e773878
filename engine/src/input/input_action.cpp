/*
 * Turns the state of bound controls into started, performed and canceled callbacks and into
 * per-frame press and release queries. Enable registers the action with the world's input system;
 * Update compares the bindings with what was last seen and passes changes to Report, which sets
 * the phase and calls the subscribers. Value actions follow a vector, while the others follow one
 * press at a time, which a list of interactions may judge by its duration. A callback may disable
 * the action in the middle of an update, so enabled_ is tested again after reports.
 */
#include "engine/input_action.h"

#include <stdexcept>

#include "engine/time.h"
#include "engine/world.h"

namespace engine {
namespace {

// Durations are differences of exact event times; this absorbs the rounding of the subtraction.
constexpr double kTimeEpsilon = 1e-9;

// Names must match exactly and blanks are not trimmed: "Tap,SlowTap" gives two entries, "Tap,
// SlowTap" throws. Empty text gives none, and a comma at the very end is tolerated. The order
// counts, as a press is offered to the first entry first.
std::vector<InputInteraction> ParseInteractions(const std::string& text) {
    std::vector<InputInteraction> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name == "Tap")
            out.push_back(InputInteraction::Tap);
        else if (name == "SlowTap")
            out.push_back(InputInteraction::SlowTap);
        else
            throw std::invalid_argument("unknown input interaction '" + name + "' in \"" + text + "\"");
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// A value action with several bindings takes the value of the one that changed last.
Vector2 LatestValue(const InputSystem& system, const std::vector<InputSystem::Control>& bindings) {
    Vector2 value;
    // With >= a control whose stamp is 0 still qualifies, and on equal stamps the later binding
    // wins. Without bindings the value stays at its default.
    unsigned long long best = 0;
    for (InputSystem::Control c : bindings)
        if (const auto& state = system.control(c); state.stamp >= best) {
            best = state.stamp;
            value = state.value;
        }
    return value;
}

// Several bindings act as one button: letting go of one while another is held is not a release.
bool AnyPressed(const InputSystem& system, const std::vector<InputSystem::Control>& bindings) {
    for (InputSystem::Control c : bindings)
        if (system.control(c).pressed) return true;
    return false;
}

const char* PhaseName(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Started:
            return "started";
        case InputActionPhase::Performed:
            return "performed";
        case InputActionPhase::Canceled:
            return "canceled";
        default:
            return "?";
    }
}

}  // namespace

const char* InputAction::CallbackContext::interactionName() const {
    switch (interaction) {
        case InputInteraction::Tap:
            return "Tap";
        case InputInteraction::SlowTap:
            return "SlowTap";
        case InputInteraction::None:
            break;
    }
    return "";
}

// The id is how Remove and Report recognize a subscriber, since the callbacks themselves are not
// compared.
int InputAction::Event::Add(Callback callback) {
    int id = nextId_++;
    callbacks_.emplace_back(id, std::move(callback));
    return id;
}

void InputAction::Event::Remove(int id) {
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

// Throws std::invalid_argument when the interaction text holds an unknown name.
InputAction::InputAction(std::string name, InputActionType type, std::vector<InputSystem::Control> bindings,
                         const std::string& interactions, bool initialStateCheck)
    : name_(std::move(name)),
      type_(type),
      bindings_(std::move(bindings)),
      interactions_(ParseInteractions(interactions)),
      initialStateCheck_(initialStateCheck) {}

// Copies the configuration only. Subscribers, registration and the state of a running press stay
// with the other action.
InputAction::InputAction(const InputAction& other)
    : name_(other.name_),
      type_(other.type_),
      bindings_(other.bindings_),
      interactions_(other.interactions_),
      initialStateCheck_(other.initialStateCheck_) {}

InputAction& InputAction::operator=(const InputAction& other) {
    if (this == &other) return *this;
    // Has to come first: a press in progress is canceled using the old interactions and told to
    // the old subscribers, both of which are replaced below.
    Disable();
    name_ = other.name_;
    type_ = other.type_;
    bindings_ = other.bindings_;
    interactions_ = other.interactions_;
    initialStateCheck_ = other.initialStateCheck_;
    // Subscribers are dropped, not taken over from the other action.
    started = {};
    performed = {};
    canceled = {};
    return *this;
}

InputAction::~InputAction() {
    // Takes the pointer to this action out of the input system. Unlike Disable, it reports no
    // cancel.
    if (system_) system_->Unregister(this);
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    pressLive_ = false;
    pressed_ = false;
    value_ = {};
    // Without a world the action still counts as enabled but is not registered with any input
    // system.
    if (World* world = World::CurrentOrNull()) {
        system_ = &world->System<InputSystem>();
        system_->Register(this);
        // Without an initial state check a control already held is taken as it is and reports
        // nothing until it changes; with one, the next frame reports it.
        if (!initialStateCheck_) {
            // pressLive_ stays false here, so the later release of this held control sets
            // releasedFrame_ but calls nobody.
            pressed_ = AnyPressed(*system_, bindings_);
            if (type_ == InputActionType::Value) value_ = LatestValue(*system_, bindings_);
        }
    }
}

void InputAction::Disable() {
    if (!enabled_) return;
    if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
        InputInteraction interaction = interactions_.empty() || type_ == InputActionType::Value
                                           ? InputInteraction::None
                                           : interactions_[driving_];
        // Must run while enabled_ is still true, because Report does nothing otherwise. Report
        // sets the phase to Canceled before it calls anyone, so a callback that calls Disable
        // again causes no second cancel.
        Report(InputActionPhase::Canceled, interaction, Time::unscaledTime);
    }
    enabled_ = false;
    phase_ = InputActionPhase::Disabled;
    pressLive_ = false;
    pressed_ = false;
    value_ = {};
    if (system_) system_->Unregister(this);
    system_ = nullptr;
}

// Comparing frame numbers lets the answer hold for the whole frame and lapse by itself, with no
// flag to reset.
bool InputAction::WasPressedThisFrame() const { return enabled_ && pressedFrame_ == Time::frameCount; }
bool InputAction::WasReleasedThisFrame() const { return enabled_ && releasedFrame_ == Time::frameCount; }

void InputAction::Update(const InputSystem& system, double time) {
    if (!enabled_) return;
    if (type_ == InputActionType::Value) {
        Vector2 value = LatestValue(system, bindings_);
        // Value actions report changes only. Going from (0,0) to (1,0) gives started and
        // performed, on to (0,1) gives performed alone, and back to (0,0) gives canceled.
        if (value == value_) return;
        value_ = value;
        if (value == Vector2{}) {
            if (phase_ != InputActionPhase::Waiting)
                Report(InputActionPhase::Canceled, InputInteraction::None, time);
            // The cancel callback may have disabled the action, and then the phase must remain
            // Disabled.
            if (enabled_) phase_ = InputActionPhase::Waiting;
            return;
        }
        if (phase_ == InputActionPhase::Waiting) {
            pressTime_ = time;
            Report(InputActionPhase::Started, InputInteraction::None, time);
        }
        Report(InputActionPhase::Performed, InputInteraction::None, time);
        return;
    }

    // Runs before the new state is looked at, so a tap that ran out earlier is settled first. With
    // "Tap,SlowTap", a late release is then judged as a slow tap.
    CheckTimeout(time);
    bool pressed = AnyPressed(system, bindings_);
    // A callback from the timeout check may have disabled the action, hence the second test of
    // enabled_.
    if (!enabled_ || pressed == pressed_) return;
    pressed_ = pressed;
    if (pressed) {
        pressedFrame_ = Time::frameCount;
        pressTime_ = time;
        pressLive_ = true;
        // driving_ is the index of the interaction that currently judges the press; each new press
        // begins again with the first.
        driving_ = 0;
        if (interactions_.empty()) {
            Report(InputActionPhase::Started, InputInteraction::None, time);
            Report(InputActionPhase::Performed, InputInteraction::None, time);
        } else {
            Report(InputActionPhase::Started, interactions_[0], time);
        }
        return;
    }
    releasedFrame_ = Time::frameCount;
    if (!pressLive_) return;  // held since before the action was enabled, or already judged
    pressLive_ = false;
    if (interactions_.empty()) {
        Report(InputActionPhase::Canceled, InputInteraction::None, time);
    } else {
        InputInteraction interaction = interactions_[driving_];
        // Measured from the original press even after a handover, so a slow tap's duration
        // includes the time already spent waiting for a tap.
        double held = time - pressTime_;
        bool accepted = interaction == InputInteraction::Tap ? held <= kTapTime + kTimeEpsilon
                                                             : held >= kSlowTapTime - kTimeEpsilon;
        Report(accepted ? InputActionPhase::Performed : InputActionPhase::Canceled, interaction, time);
    }
    if (enabled_) phase_ = InputActionPhase::Waiting;
}

void InputAction::CheckTimeout(double time) {
    // Only a tap can run out while the control is held; a slow tap is judged on release.
    if (!pressLive_ || interactions_.empty() || interactions_[driving_] != InputInteraction::Tap) return;
    // The same limit as in Update's release test, so a hold short enough to pass as a tap is not
    // timed out beforehand.
    if (time - pressTime_ <= kTapTime + kTimeEpsilon) return;
    // The tap ran out: the next interaction takes the press over, or the press is canceled.
    const double at = pressTime_ + kTapTime;
    // The reported time is the moment the tap ran out, not the time of this update, so it does not
    // depend on the frame rate. With "Tap,SlowTap", driving_ goes from 0 to 1 and started is
    // reported a second time.
    if (driving_ + 1 < interactions_.size()) {
        ++driving_;
        Report(InputActionPhase::Started, interactions_[driving_], at);
    } else {
        // Ends the press, so the release that follows reports nothing more.
        pressLive_ = false;
        Report(InputActionPhase::Canceled, InputInteraction::Tap, at);
        if (enabled_) phase_ = InputActionPhase::Waiting;
    }
}

void InputAction::Report(InputActionPhase phase, InputInteraction interaction, double time) {
    if (!enabled_) return;
    // Set even when nobody subscribes, since Update and Disable decide by it.
    phase_ = phase;
    Event& event = phase == InputActionPhase::Started     ? started
                   : phase == InputActionPhase::Performed ? performed
                                                          : canceled;
    if (event.callbacks_.empty()) return;
    CallbackContext context;
    context.action = this;
    context.phase = phase;
    context.interaction = interaction;
    context.time = time;
    context.startTime = pressTime_;
    // A button has no vector of its own: it reports 1 in x while pressed and 0 when canceled.
    context.value = type_ == InputActionType::Value
                        ? value_
                        : (phase == InputActionPhase::Canceled ? Vector2{} : Vector2{1, 0});
    // Subscribers may come and go during the walk: call those present at its start that are
    // still subscribed when their turn comes.
    auto snapshot = event.callbacks_;
    for (auto& entry : snapshot) {
        // Once a callback disables the action, the remaining subscribers are not called for this
        // event.
        if (!enabled_) break;
        bool present = false;
        // Looked up by id in the live list, because the snapshot still holds subscribers removed
        // by an earlier callback.
        for (const auto& current : event.callbacks_) present = present || current.first == entry.first;
        if (!present) continue;
        auto& callback = entry.second;
        World::Guard("input action '" + name_ + "' " + PhaseName(phase) + " callback",
                     [&] { callback(context); });
    }
}

}  // namespace engine
