#pragma once
// The trigger contacts of the infinite-mode runner and of the main menu's background run: they
// react to switchers only. A switcher touched asks the mode controller for the next control mode
// and the scene's controller for a colour change.
//
// The controllers live in later subsystems (the infinite mode and the main menu), so the runner
// knows them by the small interfaces below; each of those controllers derives from its interface.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Collider2D;
}  // namespace engine

namespace vantorra {

// The infinite mode's mode controller (on the object "ObjectSpawner") as the runner sees it.
class ModeControllerBase : public engine::Component {
   public:
    ModeControllerBase() = default;
    ModeControllerBase(const ModeControllerBase&) = default;
    // Switches the runner to the next control mode.
    virtual void changeConMode() = 0;
};

// A scene controller on the object "Canvas" that answers a switcher pass with a colour change:
// the infinite run manager (`GameManager`) or the main menu controller (`MainGameManager`).
class SwitcherColorTarget : public engine::Component {
   public:
    enum class Kind { GameManager, MainGameManager };
    SwitcherColorTarget() = default;
    SwitcherColorTarget(const SwitcherColorTarget&) = default;
    virtual Kind switcherColorKind() const = 0;
    virtual void ChangeCol() = 0;
};

class PlayerTriggerCol : public engine::Component {
    ENGINE_COMPONENT(PlayerTriggerCol)
   public:
    PlayerTriggerCol() = default;
    PlayerTriggerCol(const PlayerTriggerCol&) = default;
    ~PlayerTriggerCol() override;

    // Found at scene start: the mode controller on "ObjectSpawner", and the infinite run manager
    // or the main menu controller on "Canvas" when that object carries one.
    engine::Ref<ModeControllerBase> modeCon;
    engine::Ref<SwitcherColorTarget> gameManager;
    engine::Ref<SwitcherColorTarget> mainGameManager;

    void Start() override;
    // A "Switcher": changeConMode, then ChangeCol of the infinite run manager when "Canvas" has
    // one, otherwise of the main menu controller. Other tags are ignored.
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace vantorra
