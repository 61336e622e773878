#pragma once
// The game's input-action asset "PlayerInput" with its one action map "Gameplay".
//
//   PlayerInput input;                     // e.g. a component field, created disabled
//   input.Enable();                        // in OnEnable
//   int id = input.Gameplay.MouseLeftClick.started.Add([this](const auto& ctx) { ... });
//   input.Gameplay.MouseLeftClick.started.Remove(id);  // in OnDisable
//   input.Disable();
//   Vector2 pointer = input.Gameplay.MousePosition.ReadValue<Vector2>();
//
// Each PlayerInput is its own set of actions fed by the same devices. A copy (a cloned component)
// is a new disabled set without subscribers.

#include "engine/input_action.h"

namespace engine {

// One handler per action of the Gameplay map, each called for started, performed and canceled.
class IGameplayActions {
   public:
    virtual ~IGameplayActions() = default;
    virtual void OnMouseLeftClick(const InputAction::CallbackContext&) {}
    virtual void OnMouseRightClick(const InputAction::CallbackContext&) {}
    virtual void OnMousePosition(const InputAction::CallbackContext&) {}
    virtual void OnSecondaryTouchContact(const InputAction::CallbackContext&) {}
    virtual void OnDeltaFirstTouchPos(const InputAction::CallbackContext&) {}
    virtual void OnFirstTouchPos(const InputAction::CallbackContext&) {}
    virtual void OnDeltaSecondTouchPos(const InputAction::CallbackContext&) {}
    virtual void OnSecondTouchPos(const InputAction::CallbackContext&) {}
};

class GameplayActions {
   public:
    GameplayActions();
    GameplayActions(const GameplayActions& other);
    GameplayActions& operator=(const GameplayActions& other);
    ~GameplayActions() = default;

    // Button, "Tap,SlowTap": the primary touch or the left mouse button.
    InputAction MouseLeftClick;
    // Button: the right mouse button.
    InputAction MouseRightClick;
    // Value Vector2 (initial state check): the primary touch or the mouse position, pixels.
    InputAction MousePosition;
    // Button, "Tap,SlowTap": the second finger.
    InputAction SecondaryTouchContact;
    // Value Vector2 (initial state check): the first finger's motion this frame, pixels.
    InputAction deltaFirstTouchPos;
    // Value Vector2 (initial state check): the first finger's position.
    InputAction FirstTouchPos;
    // Value Vector2 (initial state check): the second finger's motion this frame.
    InputAction deltaSecondTouchPos;
    // Value Vector2 (initial state check): the second finger's position.
    InputAction SecondTouchPos;

    static constexpr const char* kName = "Gameplay";
    void Enable();
    void Disable();
    bool enabled() const;
    // Subscribes every handler of `instance` to the three phases of its action, replacing the
    // previous instance; nullptr only removes. The instance must outlive its registration.
    void SetCallbacks(IGameplayActions* instance);

    // The eight actions in table order.
    std::vector<InputAction*> actions();

   private:
    struct Subscription {
        InputAction* action;
        int started, performed, canceled;
    };
    std::vector<Subscription> subscriptions_;
};

class PlayerInput {
   public:
    static constexpr const char* kAssetName = "PlayerInput";
    PlayerInput() = default;
    PlayerInput(const PlayerInput&) = default;
    PlayerInput& operator=(const PlayerInput&) = default;

    GameplayActions Gameplay;

    // The whole asset (every action of every map).
    void Enable() { Gameplay.Enable(); }
    void Disable() { Gameplay.Disable(); }
    bool enabled() const { return Gameplay.enabled(); }
};

}  // namespace engine
