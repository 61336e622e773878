#pragma once
// The trigger contacts of the player: every trigger object of a level acts on the player through
// `PlayerColl`, a component on the player rig's trigger collider. It tells objects apart by their
// tag and calls into the player controller and the run controller.
//
// On contact begin: "ReflectiveStuff" (reflect), "FinishLine" (the run is finished),
// "controlEnvEnabler" (environment switch), "Mode4Booster" (boosters), "Pulser" (screen pulse).
// On contact end, when the player has passed through: "Switcher" (mode switch), "Mode6Line"
// (leaving the line in mode 6 kills), "ColorChanger", "CamFreezer1", "CamFreezer2", "Zoomer",
// "Rotator", "FadeOut", "EndSeq". The checks are independent and run in this order; one object can
// match several.

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Collider2D;
class GameObject;
}  // namespace engine

namespace vantorra {

class InGameManager;
class PlayerController;

class PlayerColl : public engine::Component {
    ENGINE_COMPONENT(PlayerColl)
   public:
    PlayerColl() = default;
    PlayerColl(const PlayerColl&) = default;
    ~PlayerColl() override;

    // Scene: the player whose flags and operations the triggers use.
    engine::Ref<PlayerController> playerCon;

    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;

    // The switcher pass (end of contact with a "Switcher" object): the player takes the switcher's
    // direction and control mode. Public so the infinite-mode runner's contacts and tests share it.
    static void PassSwitcher(PlayerController& player, engine::GameObject& switcher);

   private:
    InGameManager* Manager() const;
    // gameOver, ShakeCamera with the player's values, then Die.
    void KillPlayer();
};

}  // namespace vantorra
