#pragma once
// The player of every level scene: moves it upward through the level in one of six control modes,
// turns taps into mode actions, keeps its mode graphics, tails and trails in step with the mode,
// detects walls and head-on hits with short rays, kills it, teleports it through portals and wraps
// it across the screen edges while a camera freeze is on.
//
// Control modes (`controlMode`, tested only through `IsMode`, which matches the exact values 1.0
// to 6.0); each mode's step, tap, release and look live in a file of their own (src/modes/):
//   1 follow the finger: the lead rises and follows the finger, the player chases the lead;
//   2 diagonal zigzag: a tap reverses the sideways direction, a wall stops the sideways motion;
//   3 wall-to-wall dash: a tap at the wall being dashed to turns the dash around;
//   4 sideways gravity: holding thrusts against gravity, only at a wall or with boosters;
//   5 sling: holding grows a sling, the release jumps to its end or dies at an obstacle;
//   6 line hop: a tap hops sideways to the next line object, or dies when there is none.
//
// Work happens in three places, all on the main thread: the input callback (`OnLeftClick`) at the
// start of the frame, every physics step (`FixedUpdate`: rays, velocity, the mode step) and every
// frame (`Update`: checkpoints timer, tile light, screen wrap, teleport end, graphics, mode 1
// steering). Flags set by input and by contacts are consumed by the next step or frame.

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/player_input.h"

namespace engine {
class GameObject;
class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
class Tilemap;
class TrailRenderer;
class Transform;
}  // namespace engine

namespace vantorra {

class ControlModeBehaviour;
class InGameManager;

// The six control modes, numbered as `PlayerController::controlMode` holds them.
enum class ControlMode { FollowFinger = 1, Zigzag = 2, Dash = 3, SideGravity = 4, Sling = 5, LineHop = 6 };

class PlayerController : public engine::Component {
    ENGINE_COMPONENT(PlayerController)
   public:
    PlayerController() = default;
    PlayerController(const PlayerController&) = default;
    ~PlayerController() override;

    // ---- fields, in declaration order ("scene": set up by the scene, never assigned here)
    float speedMultiplier = 50.0f;  // scene; × the physics step time multiplies every velocity set
    float moveSpeed = 5.0f;         // upward speed; also the unit of the level's music timing
    float moveHoriSpeed = 0.0f;     // sideways speed of modes 2, 3, 5, 6
    float roateMoveSpeed = 5.0f;    // speed of the look director in mode 1
    float rotateerFloat = 0.0f;     // current tilt in radians (mode 1)
    engine::Ref<InGameManager> gameManager;
    engine::Ref<engine::CircleCollider2D> coll;
    engine::Ref<engine::EdgeCollider2D> edgeColl;
    engine::Ref<engine::BoxCollider2D> boxColl;
    engine::Ref<engine::Rigidbody2D> rb;
    // Scene: effects cloned at death, at teleport start and end, at the environment switch and
    // booster pickup, at a mode switch and at a sling jump.
    engine::Ref<engine::GameObject> deathEffect, teleportParticleEffect, CeeParticleEffect, ModeChangerEffect,
        playerSlingEffect;
    engine::Ref<engine::GameObject> mode1PlayerLead, lookDirector;
    float swerveDist = 0.0f;                        // scene; beyond it the look director speeds up ×5
    float ShakeIntensity = 0.0f, ShakeTime = 0.0f;  // scene; deaths and the finish line
    float controlMode = 1.0f;      // a ControlMode number; any other value is no mode (nothing acts)
    bool TeleportEnabled = false;  // screen wrap on
    float AbsScaleX = 0.0f, ColliderSizeX = 0.0f;
    engine::Ref<engine::GameObject> LineLeft, LineRight;
    engine::Ref<engine::GameObject> GradientLeft, GradientRight;
    float teleportingLinesOffset = 0.0f, gradientImgsOffset = 0.0f;  // scene
    std::vector<engine::Ref<engine::GameObject>> scrollBackground, scrollBackground2, scrollBackground3;
    float backScrollSpead = 0.0f;  // scene
    bool reflect = false;
    std::vector<engine::Ref<engine::GameObject>> graphics;  // entry k is shown in mode k + 1
    float ogCircCollRadi = 0.0f;
    float worldWidth = 0.0f;
    engine::PlayerInput playerInput;
    bool holding = false;
    float timerForCheckpoint = 5.0f;
    engine::RaycastHit2D rayTopLeft, rayTopRight, rayBottomLeft, rayBottomRight;
    engine::Ref<engine::GameObject> TileLight;
    engine::Ref<engine::Tilemap> positionTrackerMap;  // scene
    engine::Vector3Int PlayerGridPos;
    engine::Ref<engine::GameObject> portal;  // the portal last touched
    bool teleporting = false;
    engine::Ref<engine::GameObject> leftScreenSide, rightScreenSide;  // scene; unused
    engine::Ref<engine::ParticleSystem> particleSystem1, particleSystem2;
    bool isFollowingFinger = false;
    engine::Vector3 offset;  // mode 1: lead minus finger world position at the press
    engine::Ref<engine::GameObject> tailMode1;
    float distance = 0.0f;
    bool movingLeft = false;
    engine::Ref<engine::GameObject> tailMode2;
    engine::Ref<engine::GameObject> Tail2;
    float Tail2Time = 0.0f;        // scene; trail time restored after a wrap
    float enableTailSpeed = 0.0f;  // scene; seconds after a wrap before the trail comes back
    float enableTailIn = 0.0f;
    engine::Ref<engine::GameObject> parentGraphic;
    engine::Ref<engine::SpriteRenderer> parentGraphicSprite;
    engine::Ref<engine::GameObject> childGraphic;
    engine::Ref<engine::SpriteRenderer> childGraphicSprite;
    bool isMovingLeft = false;
    bool isTouchingWall = false;
    bool changeDirection = false;
    engine::Ref<engine::GameObject> TailMode3;
    bool gravityLeft = false;
    engine::Ref<engine::GameObject> tailMode4, sideTailUp, sideTailDown;
    bool mode4Boosters = false;
    bool hitLeftWall = false, hitRightWall = false;
    float moveForce = 0.0f, mover = 0.0f;
    bool invert = false;
    engine::Ref<engine::GameObject> endDestination;
    engine::Ref<engine::LineRenderer> destinationLine;
    engine::Ref<engine::GameObject> tailMode5;
    float length = 0.0f;               // mode 5 sling length (negative when slinging left)
    float lengthIncreaseSpeed = 0.0f;  // scene; sling growth per physics step held and per tap
    bool isSlingingLeft = false;
    float ShakeIntensityMode5 = 0.0f, ShakeTimeMode5 = 0.0f;  // scene
    bool releasePlayer = false;
    engine::RaycastHit2D slingLineRay;
    bool isLineHopingLeft = false;
    engine::Ref<engine::GameObject> leftPlayerSide, rightPlayerSide;
    bool autoLineHop = false;
    float ShakeIntensityMode6 = 0.0f, ShakeTimeMode6 = 0.0f;  // scene
    float circleCollRadi = 0.15f;                             // circle radius in mode 6
    bool switchLine = false;
    engine::RaycastHit2D lineHopRay;
    bool controlEnvironment = false;
    std::vector<engine::Ref<engine::GameObject>> group1, group2;
    bool isGroup2 = false;
    engine::Ref<engine::GameObject> rayTop, rayBottom, rayTop2, rayBottom2;
    bool isOutside = false;  // scene
    engine::Ref<engine::GameObject> leftWallCollider, rightWallCollider;
    float raysLengths = 30.0f;
    engine::Color raysColors{0, 1, 1, 1};
    float longerRaysLengths = 30.0f;
    engine::Color longerRaysColors{0, 1, 0, 1};
    engine::RaycastHit2D rayFront;
    int reflectiveStuff = 0, killersLayer = 0, player = 0, leftWallColliderMask = 0, mode6Line = 0,
        ignoreRay = 0;
    int layerMask = 0;
    engine::Vector2 topOrigin, topLeftDirection, topRightDirection, BottomOrigin, BottomLeftDirection,
        BottomRightDirection, upDirection, upOrigin;
    int playerMaskM5 = 0;
    int slingLineLayerMask = 0;
    engine::Vector2 slingLineOrigin, slingLineDirection;
    float slingLineDistance = 0.0f;
    engine::Vector2 lineHopOrigin, lineHopDirection;
    engine::Ref<engine::TrailRenderer> tail2Rendere;

    // ---- framework calls
    void Awake() override;      // start-up: captures AbsScaleX and ColliderSizeX
    void Start() override;      // scene start
    void OnEnable() override;   // input on
    void OnDisable() override;  // input off (a dead, deactivated player hears no taps)
    void Update() override;
    void FixedUpdate() override;
    // Solid contacts: platforms kill in mode 1, killers and side walls always; "Wall3" contact;
    // portals teleport (except in mode 6).
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

    // ---- operations
    // Press and release of `MouseLeftClick`: started(Tap) is a tap, started(SlowTap) a press that
    // is not a tap; performed(Tap) and performed/canceled(SlowTap) are releases.
    void OnLeftClick(const engine::InputAction::CallbackContext& ctx);
    // Fits the rigid body, colliders and tails to `controlMode`.
    void WhatToSetActive();
    // Kills the player: in test play only back to mode 1; in practice a respawn with time frozen;
    // otherwise the death effect and a deactivated player.
    void Die();
    // Waits one frame, then calls Die (a failed tap hop of mode 6).
    void DelayedDieActivation();
    // Portal entry: hides the player until it reaches the end portal's height at its x.
    void TeleportPlayer();
    // Ends a teleport at once (test-play reset, back to the editor).
    void CancelTeleporting();
    // Screen pulse, then the gravity side of mode 4 flips.
    void ChangeGravMode4();

    // The one test of the control mode: true exactly when `controlMode` holds `mode`'s number.
    bool IsMode(ControlMode mode) const { return controlMode == static_cast<float>(static_cast<int>(mode)); }

    // Rays cast by the last physics step (at most 10).
    int raysCastLastStep() const { return raysCastLastStep_; }

   private:
    // The modes use the helpers below through their common base.
    friend class ControlModeBehaviour;

    // The behaviour of the current mode, or none when `controlMode` holds no mode.
    const ControlModeBehaviour* Mode() const;
    // ---- physics step parts
    void CastWallRays();
    // gameOver, shake, the player on the obstacle the ray `hit` (if any), then Die (or a frame later).
    void DeathAtObstacle(const engine::RaycastHit2D& hit, bool delayed);
    // ---- frame parts
    void UpdateScreenWrap(engine::Vector3 cameraPosition, float dt);
    void UpdateTeleportEnd();
    engine::Routine DelayedDie();
    // ---- helpers
    void StyleFromStoredSettings();
    engine::Transform* CameraTransform() const;
    engine::Vector3 Position() const;
    void SetPosition(engine::Vector3 p);
    engine::RaycastHit2D Ray(engine::Vector2 origin, engine::Vector2 direction, float rayLength, int mask);
    void SpawnTimedEffect(const engine::Ref<engine::GameObject>& effect, engine::Vector3 at);
    void PlayDeathSounds();
    // The press now going on was taken by a control of the screen.
    static bool PressOnControl();
    bool RunPaused() const;
    bool RunFinished() const;
    // A player death: gameOver, the death shake, then Die.
    void PlayerDeath();

    engine::Ref<engine::SpriteRenderer> playerSprite_;  // the player's own sprite
    int raysCastThisStep_ = 0;
    int raysCastLastStep_ = 0;
    int clickStartedId_ = 0, clickPerformedId_ = 0, clickCanceledId_ = 0;
};

}  // namespace vantorra
