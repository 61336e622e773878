// The player controller's input and mode fitting (both handed to the current mode's behaviour),
// death, teleport and solid contacts.
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "modes/control_mode_behaviour.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::InputAction;
using engine::InputInteraction;
using engine::Vector2;
using engine::Vector3;

using detail::SetActive;

namespace {

template <class C>
void EnableIfThere(const engine::Ref<C>& component, bool value) {
    if (C* c = component.get()) c->SetEnabled(value);
}

GameObject* EndPortalOf(GameObject* touched) {
    if (!touched) return nullptr;
    if (auto* p = touched->GetComponent<Portal>()) return p->endPortal.get();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- input

void PlayerController::OnLeftClick(const InputAction::CallbackContext& ctx) {
    InGameManager* gm = gameManager.get();
    if (ctx.started()) {
        holding = true;
        if (ctx.interaction != InputInteraction::Tap) return;  // a long press going on
        // A tap counts for practice checkpoints and unfreezes time even while paused. A press on
        // a control of the screen (the pause button, a pause panel's buttons) places no
        // checkpoint: the press on "remove the last checkpoint" must not place the one it removes.
        if (gm) {
            if (!PressOnControl()) gm->CountCheckpointTap();
            if (gm->timeFrozen) gm->FreezeTime();
        }
        if (!RunPaused())
            if (const ControlModeBehaviour* mode = Mode()) mode->Tap(*this);
        return;
    }
    const bool release =
        (ctx.performed() && ctx.interaction == InputInteraction::Tap) ||
        ((ctx.performed() || ctx.canceled()) && ctx.interaction == InputInteraction::SlowTap);
    if (!release) return;
    holding = false;
    if (RunPaused()) return;
    if (const ControlModeBehaviour* mode = Mode()) mode->Release(*this);
}

// ---------------------------------------------------------------- fitting to the mode

void PlayerController::WhatToSetActive() {
    GameObject* self = gameObject();
    if (!rb) rb = self->GetComponent<engine::Rigidbody2D>();
    if (!coll) coll = self->GetComponent<engine::CircleCollider2D>();
    if (!boxColl) boxColl = self->GetComponent<engine::BoxCollider2D>();
    if (!edgeColl) edgeColl = self->GetComponent<engine::EdgeCollider2D>();
    const ControlModeBehaviour* mode = Mode();
    if (!mode) return;
    const ModeLook look = mode->Look();

    if (engine::Rigidbody2D* body = rb.get()) {
        if (look.frozenBody) {
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
            body->SetVelocity(Vector2(0.0f, 0.0f));
        } else {
            body->SetConstraints(engine::RigidbodyConstraints2D::None);
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        }
        if (!look.keepsGravity) body->SetGravityScale(0.0f);
    }
    EnableIfThere(coll, look.collider == ModeLook::Collider::Circle);
    EnableIfThere(boxColl, look.collider == ModeLook::Collider::Box);
    EnableIfThere(edgeColl, look.collider == ModeLook::Collider::Edge);

    const engine::Ref<GameObject>* tails[] = {&tailMode1, &tailMode2, &TailMode3, &tailMode4, &tailMode5};
    for (int k = 1; k <= 5; ++k)
        if (k != 5 || !look.keepsSlingTail) SetActive(*tails[k - 1], look.tail == k);

    if (!look.keepsSideSpeed) moveHoriSpeed = 0.0f;
    if (!look.keepsBoosters) mode4Boosters = false;
}

// ---------------------------------------------------------------- death

void PlayerController::Die() {
    InGameManager* gm = gameManager.get();
    if (gm) {
        // A death ends both camera freezes and with them the screen wrap.
        if (gm->EndCameraFreezes()) TeleportEnabled = false;
        if (gm->isTestPlay) {
            controlMode = 1.0f;
            return;
        }
        if (gm->practiceMode) {
            PlayDeathSounds();
            gm->respawnToCheckPoint();
            // A practice death always ends in frozen time: a second death in the same step (two
            // killers at once) must not toggle the freeze off again.
            if (!gm->timeFrozen) gm->FreezeTime();
            return;
        }
        gm->KillBloom();
    }
    if (GameObject* effect = deathEffect.get()) engine::Instantiate(effect, Position(), 0.0f);
    gameObject()->SetActive(false);
    PlayDeathSounds();
}

engine::Routine PlayerController::DelayedDie() {
    co_await engine::NextFrame();
    Die();
}

void PlayerController::DelayedDieActivation() { StartCoroutine(DelayedDie()); }

bool PlayerController::PressOnControl() {
    // The actions see a press that a control took (a press on a bare panel never reaches them),
    // so a press over the screen's graphics is one on a control.
    engine::EventSystem* ui = engine::World::Current().FindSystem<engine::EventSystem>();
    return ui && ui->IsPointerOverUI(0);
}

void PlayerController::PlayDeathSounds() {
    if (AudioManager* audio = AudioManager::FindInScene()) {
        audio->Play("PlayerDeath1");
        audio->Play("PlayerDeath2");
    }
}

// ---------------------------------------------------------------- portals

void PlayerController::TeleportPlayer() {
    teleporting = true;
    if (InGameManager* gm = gameManager.get()) gm->PulseScreen();
    SpawnTimedEffect(teleportParticleEffect, Position());
    if (GameObject* end = EndPortalOf(portal.get())) {
        const float x = end->transform()->position().x;
        if (IsMode(ControlMode::FollowFinger)) {
            if (GameObject* lead = mode1PlayerLead.get()) {
                const Vector3 lp = lead->transform()->position();
                lead->transform()->SetPosition(Vector3(x, lp.y, 0.0f));
            }
            isFollowingFinger = false;
        } else {
            const Vector3 p = Position();
            SetPosition(Vector3(x, p.y, p.z));
        }
    }
    EnableIfThere(coll, false);
    EnableIfThere(boxColl, false);
    EnableIfThere(edgeColl, false);
    EnableIfThere(playerSprite_, false);
    for (const auto& graphic : graphics) SetActive(graphic, false);
    SetActive(tailMode1, false);
    SetActive(tailMode2, false);
    SetActive(TailMode3, false);
    SetActive(tailMode4, false);
    mode4Boosters = false;
}

void PlayerController::CancelTeleporting() {
    if (IsMode(ControlMode::FollowFinger)) {
        if (GameObject* lead = mode1PlayerLead.get()) SetPosition(lead->transform()->position());
    } else if (GameObject* lead = mode1PlayerLead.get()) {
        lead->transform()->SetPosition(Position());
    }
    EnableIfThere(playerSprite_, true);
    WhatToSetActive();
    teleporting = false;
}

void PlayerController::ChangeGravMode4() {
    if (InGameManager* gm = gameManager.get()) gm->PulseScreen();
    gravityLeft = !gravityLeft;
}

// ---------------------------------------------------------------- solid contacts

void PlayerController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // The checks are independent: one object can match several of them.
    if (IsMode(ControlMode::FollowFinger) &&
        (other->layer == engine::LayerMask::NameToLayer("Platforms") ||
         other->layer == engine::LayerMask::NameToLayer("ReflectiveStuff")))
        PlayerDeath();
    if (other->CompareTag("Wall3")) isTouchingWall = true;
    if (other->CompareTag("PlayerKiller")) PlayerDeath();
    if (other->CompareTag("Sidewall")) PlayerDeath();
    if (other->CompareTag("Portal")) {
        portal = other;
        if (!IsMode(ControlMode::LineHop)) TeleportPlayer();
    }
}

void PlayerController::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("Wall3")) isTouchingWall = false;
}

}  // namespace vantorra
