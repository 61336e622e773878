/*
 * Defines the fixed set of gameplay actions, binds each to a control of the input system, and
 * forwards their events to one receiver. Enable and Disable switch the whole set through the list
 * that actions() builds. SetCallbacks connects a receiver and keeps the subscription ids, which it
 * needs to disconnect that receiver later.
 */
#include "engine/player_input.h"

namespace engine {

using Control = InputSystem::Control;
using Type = InputActionType;

// MouseLeftClick listens to PointerPress and MousePosition to PointerPosition, which the first
// finger feeds as well as the mouse, so one handler serves both devices.
GameplayActions::GameplayActions()
    : MouseLeftClick("MouseLeftClick", Type::Button, {Control::PointerPress}, "Tap,SlowTap"),
      MouseRightClick("MouseRightClick", Type::Button, {Control::MouseRight}),
      MousePosition("MousePosition", Type::Value, {Control::PointerPosition}, "", true),
      SecondaryTouchContact("SecondaryTouchContact", Type::Button, {Control::Touch1Press}, "Tap,SlowTap"),
      deltaFirstTouchPos("deltaFirstTouchPos", Type::Value, {Control::Touch0Delta}, "", true),
      FirstTouchPos("FirstTouchPos", Type::Value, {Control::Touch0Position}, "", true),
      deltaSecondTouchPos("deltaSecondTouchPos", Type::Value, {Control::Touch1Delta}, "", true),
      SecondTouchPos("SecondTouchPos", Type::Value, {Control::Touch1Position}, "", true) {}

// Copies are fresh action sets: the subscriptions belong to the original.
GameplayActions::GameplayActions(const GameplayActions& other)
    : MouseLeftClick(other.MouseLeftClick),
      MouseRightClick(other.MouseRightClick),
      MousePosition(other.MousePosition),
      SecondaryTouchContact(other.SecondaryTouchContact),
      deltaFirstTouchPos(other.deltaFirstTouchPos),
      FirstTouchPos(other.FirstTouchPos),
      deltaSecondTouchPos(other.deltaSecondTouchPos),
      SecondTouchPos(other.SecondTouchPos) {}

// Assigning an object to itself returns early and keeps its subscriptions. Otherwise the target
// drops its own records and takes none over from `other`.
GameplayActions& GameplayActions::operator=(const GameplayActions& other) {
    if (this == &other) return *this;
    subscriptions_.clear();
    MouseLeftClick = other.MouseLeftClick;
    MouseRightClick = other.MouseRightClick;
    MousePosition = other.MousePosition;
    SecondaryTouchContact = other.SecondaryTouchContact;
    deltaFirstTouchPos = other.deltaFirstTouchPos;
    FirstTouchPos = other.FirstTouchPos;
    deltaSecondTouchPos = other.deltaSecondTouchPos;
    SecondTouchPos = other.SecondTouchPos;
    return *this;
}

// The pointers lead into this object and hold only as long as it lives. The first entry matters,
// as enabled() asks that one.
std::vector<InputAction*> GameplayActions::actions() {
    return {&MouseLeftClick,     &MouseRightClick, &MousePosition,       &SecondaryTouchContact,
            &deltaFirstTouchPos, &FirstTouchPos,   &deltaSecondTouchPos, &SecondTouchPos};
}

void GameplayActions::Enable() {
    for (InputAction* action : actions()) action->Enable();
}

void GameplayActions::Disable() {
    for (InputAction* action : actions()) action->Disable();
}

// The first action speaks for the set, which is right as long as the actions are switched
// together. The cast is needed because actions() is not const; nothing is changed through it.
bool GameplayActions::enabled() const {
    return const_cast<GameplayActions*>(this)->actions().front()->enabled();
}

// Replaces the previous receiver, and null just disconnects it. The receiver is held as a plain
// pointer, so it must stay alive until another call replaces it.
void GameplayActions::SetCallbacks(IGameplayActions* instance) {
    for (const Subscription& s : subscriptions_) {
        s.action->started.Remove(s.started);
        s.action->performed.Remove(s.performed);
        s.action->canceled.Remove(s.canceled);
    }
    subscriptions_.clear();
    if (!instance) return;
    using Handler = void (IGameplayActions::*)(const InputAction::CallbackContext&);
    const std::pair<InputAction*, Handler> table[] = {
        {&MouseLeftClick, &IGameplayActions::OnMouseLeftClick},
        {&MouseRightClick, &IGameplayActions::OnMouseRightClick},
        {&MousePosition, &IGameplayActions::OnMousePosition},
        {&SecondaryTouchContact, &IGameplayActions::OnSecondaryTouchContact},
        {&deltaFirstTouchPos, &IGameplayActions::OnDeltaFirstTouchPos},
        {&FirstTouchPos, &IGameplayActions::OnFirstTouchPos},
        {&deltaSecondTouchPos, &IGameplayActions::OnDeltaSecondTouchPos},
        {&SecondTouchPos, &IGameplayActions::OnSecondTouchPos},
    };
    for (const auto& [action, method] : table) {
        // One callable serves started, performed and canceled, so the receiver's method has to
        // tell the phases apart by the context. It copies the method pointer, since the table is
        // gone when this function returns.
        auto call = [instance, handler = method](const InputAction::CallbackContext& ctx) {
            (instance->*handler)(ctx);
        };
        subscriptions_.push_back(
            {action, action->started.Add(call), action->performed.Add(call), action->canceled.Add(call)});
    }
}

}  // namespace engine
