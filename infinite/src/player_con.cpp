/*
 * Drives the runner: it climbs at moveSpeed and is steered sideways according to the mode
 * controller's controlMode. In mode 1 it follows the finger at the distance it had when pressed;
 * in mode 2 it zigzags and a press turns it round. Input callbacks set the flags holding,
 * isFollowingFinger and movingLeft, and Update() turns them into movement. A deadly hit ends the
 * run through the game manager and deactivates the runner, and a replay activates it again, so
 * OnEnable() and OnDisable() run once per life and not just once per scene.
 */
#include "infinite/player_con.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"

namespace vantorra {

using engine::GameObject;
using engine::InputAction;
using engine::InputInteraction;
using engine::Vector3;

namespace {

constexpr float kEffectLifetime = 2.0f;

// ShowTails() calls this on running frames, so an object already in the wanted state is left
// untouched.
void SetActive(const engine::Ref<GameObject>& object, bool value) {
    if (GameObject* go = object.get())
        if (go->activeSelf() != value) go->SetActive(value);
}

void ClearTrails(const engine::Ref<GameObject>& tail) {
    if (GameObject* go = tail.get())
        for (auto* trail : go->GetComponentsInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

}  // namespace

PlayerCon::~PlayerCon() = default;

void PlayerCon::Start() {
    if (GameObject* spawner = GameObject::Find("ObjectSpawner"))
        modeCon = spawner->GetComponent<ModeController>();
    if (GameObject* canvas = GameObject::Find("Canvas")) gameManager = canvas->GetComponent<GameManager>();
    coll = gameObject()->GetComponent<engine::CircleCollider2D>();
    // Starting from the current mode keeps the first Update() from treating it as a switch.
    lastControlMode_ = ControlMode();
}

void PlayerCon::OnEnable() {
    playerInput.Enable();
    auto& click = playerInput.Gameplay.MouseLeftClick;
    auto handler = [this](const InputAction::CallbackContext& ctx) { OnLeftClick(ctx); };
    // The ids are kept because OnDisable() needs them to remove the handlers; without that, each
    // replay would add another set and one press would be handled several times.
    clickStartedId_ = click.started.Add(handler);
    clickPerformedId_ = click.performed.Add(handler);
    clickCanceledId_ = click.canceled.Add(handler);
    // Shown again by a replay at the start: no ribbon across the jump from where it died.
    ClearTrails(tailMode1);
    ClearTrails(tailMode2);
    // A press held at the moment of death never reports its release here, since the handlers were
    // removed.
    holding = false;
}

void PlayerCon::OnDisable() {
    auto& click = playerInput.Gameplay.MouseLeftClick;
    click.started.Remove(clickStartedId_);
    click.performed.Remove(clickPerformedId_);
    click.canceled.Remove(clickCanceledId_);
    clickStartedId_ = clickPerformedId_ = clickCanceledId_ = 0;
    playerInput.Disable();
}

int PlayerCon::ControlMode() const {
    ModeController* modes = modeCon.get();
    return modes ? modes->controlMode : 1;
}

// Without a game manager the run counts as running.
bool PlayerCon::RunPaused() const {
    GameManager* gm = gameManager.get();
    return gm && !gm->isNotPaused;
}

void PlayerCon::Update() {
    const float dt = engine::Time::deltaTime;
    engine::Transform* self = transform();
    // Comes before the pause check; in a pause the zero time scale makes dt 0, so the runner still
    // stays in place.
    self->Translate({0.0f, moveSpeed * dt, 0.0f});
    const int mode = ControlMode();
    if (mode != lastControlMode_) {
        // Into the zigzag: the runner heads for the middle of the view first, so that a switch
        // taken close to a side wall never runs straight into it.
        if (mode == 2) movingLeft = self->position().x > 0.0f;
        lastControlMode_ = mode;
    }
    if (RunPaused()) return;
    if (mode == 1) {
        ShowTails(true);
        if (holding && isFollowingFinger) {
            const Vector3 finger = FingerWorldPosition();
            const Vector3 at = self->position();
            // Keeps y, so the finger steers sideways and cannot hold back or speed up the climb.
            self->SetPosition({finger.x + offset.x, at.y, finger.z + offset.z});
        }
    } else if (mode == 2) {
        ShowTails(false);
        self->Translate({(movingLeft ? -moveSpeed : moveSpeed) * dt, 0.0f, 0.0f});
    }
}

void PlayerCon::ShowTails(bool mode1) {
    SetActive(tailMode1, mode1);
    SetActive(tailMode2, !mode1);
}

Vector3 PlayerCon::FingerWorldPosition() const {
    const engine::Vector2 screen = playerInput.Gameplay.MousePosition.ReadValue<engine::Vector2>();
    engine::Camera* cam = engine::Camera::main();
    // Without a main camera the raw screen coordinates stand in for the world position.
    return cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f}) : Vector3(screen.x, screen.y, 0.0f);
}

void PlayerCon::OnLeftClick(const InputAction::CallbackContext& ctx) {
    if (ctx.started()) {
        holding = true;
        // The start of another interaction just marks the hold; the turn and the grab belong to
        // the Tap alone, so one press does not turn the runner twice.
        if (ctx.interaction != InputInteraction::Tap || RunPaused()) return;
        const int mode = ControlMode();
        if (mode == 2) {
            movingLeft = !movingLeft;
        } else if (mode == 1) {
            const Vector3 finger = FingerWorldPosition();
            const Vector3 at = transform()->position();
            // Keeps the runner from jumping under the finger: runner at x = 1, finger at 0.4 gives
            // 0.6, and a finger moved to 0.9 puts the runner at 1.5.
            offset = {at.x - finger.x, 0.0f, at.z - finger.z};
            isFollowingFinger = true;
        }
        return;
    }
    // A canceled Tap is no release: it means the finger stayed down too long for a tap, and the
    // SlowTap then reports the end.
    const bool release =
        (ctx.performed() && ctx.interaction == InputInteraction::Tap) ||
        ((ctx.performed() || ctx.canceled()) && ctx.interaction == InputInteraction::SlowTap);
    if (!release) return;
    holding = false;
    // In a pause the flag stays set, but the cleared holding already stops the drag.
    if (ControlMode() == 1 && !RunPaused()) isFollowingFinger = false;
}

void PlayerCon::OnCollisionEnter2D(const engine::Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag("Wall3")) isTouchingWall = true;
    if (other->CompareTag("PlayerKiller") || other->CompareTag("Sidewall")) {
        // The game manager is told before Die() switches this object off. The shake fades in the
        // manager's own Update(), so it plays on without the runner.
        if (GameManager* gm = gameManager.get()) {
            gm->gameOver();
            gm->ShakeCamera(ShakeIntensity, ShakeTime);
        }
        Die();
    }
}

void PlayerCon::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("Wall3")) isTouchingWall = false;
}

void PlayerCon::Die() {
    // The burst plays out where the runner died and is gone after 2 s, like every effect clone.
    if (GameObject* effect = deathEffect.get())
        engine::Destroy(engine::Instantiate(effect, transform()->position(), 0.0f), kEffectLifetime);
    isFollowingFinger = false;
    // Deactivating instead of destroying lets replayGame() bring the same runner back.
    gameObject()->SetActive(false);
}

void PlayerCon::TurnColl() {
    if (engine::CircleCollider2D* circle = coll.get()) circle->SetEnabled(!circle->enabled());
}

}  // namespace vantorra
