#pragma once
// The runner of the infinite mode (the object "Player"): it rises at `moveSpeed` without end. In
// control mode 1 it follows the finger sideways (keeping the offset it had to the finger at the
// press); in control mode 2 it also moves sideways at `moveSpeed`, so it runs at 45 degrees, and a
// tap reverses the sideways direction. Touching a killer ("PlayerKiller") or a side wall
// ("Sidewall") ends the run. Its switcher contact is PlayerTriggerCol's.
//
// Work happens at the start of the frame (the input callback) and every frame (Update); both only
// steer while the run is not paused. A dead runner is deactivated and hears no input.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/player_input.h"

namespace engine {
class GameObject;
}

namespace vantorra {

class GameManager;
class ModeController;

class PlayerCon : public engine::Component {
    ENGINE_COMPONENT(PlayerCon)
   public:
    PlayerCon() = default;
    PlayerCon(const PlayerCon&) = default;
    ~PlayerCon() override;

    // ---- fields, in declaration order ("scene": set up by the scene)
    float moveSpeed = 5.0f;  // upward speed, and the sideways speed of control mode 2
    engine::Ref<ModeController> modeCon;
    engine::Ref<GameManager> gameManager;
    engine::Ref<engine::CircleCollider2D> coll;
    engine::Ref<engine::GameObject> deathEffect;    // scene; cloned at death
    float ShakeIntensity = 0.0f, ShakeTime = 0.0f;  // scene; the shake at death
    engine::PlayerInput playerInput;
    bool holding = false;
    engine::Ref<engine::GameObject> leftWall, rightWall;  // scene; not used
    bool isFollowingFinger = false;
    engine::Vector3 offset;  // runner minus finger world position at the press (y 0)
    engine::Ref<engine::GameObject> tailMode1, tailMode2;
    bool movingLeft = false;
    bool isMovingLeft = false, isTouchingWall = false;

    // ---- framework calls
    void Start() override;      // finds the mode controller ("ObjectSpawner") and the run manager ("Canvas")
    void OnEnable() override;   // input on; the tails start afresh
    void OnDisable() override;  // input off
    void Update() override;
    // "Wall3": touching flag. "PlayerKiller" or "Sidewall" at the contact begin: the run's game
    // over, the death shake, then Die.
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

    // ---- operations
    // Press and release of `MouseLeftClick`: started(Tap) is a tap, started(SlowTap) a press that
    // is not a tap; performed(Tap) and performed / canceled(SlowTap) are releases.
    void OnLeftClick(const engine::InputAction::CallbackContext& ctx);
    void OnMouseMove(const engine::InputAction::CallbackContext&) {}
    // The death effect at the runner, no more finger following, the runner deactivated.
    void Die();
    void ChangeDirMode2() { movingLeft = !movingLeft; }
    // The runner's collider on if off, off if on.
    void TurnColl();

    int ControlMode() const;

   private:
    bool RunPaused() const;
    engine::Vector3 FingerWorldPosition() const;
    void ShowTails(bool mode1);
    int clickStartedId_ = 0, clickPerformedId_ = 0, clickCanceledId_ = 0;
    int lastControlMode_ = 1;
};

}  // namespace vantorra
