// The player controller's input, mode fitting, death, teleport and solid contacts.
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/render.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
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
        // A tap counts for practice checkpoints and unfreezes time even while paused.
        if (gm && gm->practiceMode) {
            if (gm->checkPointClicks <= 0) {
                gm->SpawnCheckpoint();
                gm->checkPointClicks = gm->checkPointClicksNumber;
            } else {
                --gm->checkPointClicks;
            }
        }
        if (gm && gm->timeFrozen) gm->FreezeTime();
        if (!RunPaused()) TapAction();
        return;
    }
    const bool release =
        (ctx.performed() && ctx.interaction == InputInteraction::Tap) ||
        ((ctx.performed() || ctx.canceled()) && ctx.interaction == InputInteraction::SlowTap);
    if (!release) return;
    holding = false;
    if (controlMode == 1.0f && isFollowingFinger && !controlEnvironment && !RunPaused()) {
        if (GameObject* director = lookDirector.get()) director->transform()->SetPosition(Position());
        isFollowingFinger = false;
        if (isOutside)
            if (GameObject* lead = mode1PlayerLead.get()) lead->transform()->SetPosition(Position());
    } else {
        if (controlMode == 4.0f && invert && !RunPaused()) invert = false;
        if (controlMode == 5.0f && !RunPaused()) releasePlayer = true;
    }
}

void PlayerController::TapAction() {
    InGameManager* gm = gameManager.get();
    auto pulse = [gm] {
        if (gm) gm->PulseScreen();
    };
    if (controlMode == 1.0f) {
        if (controlEnvironment) {
            pulse();
            const bool showGroup2 = isGroup2;
            for (const auto& go : group1) SetActive(go, !showGroup2);
            for (const auto& go : group2) SetActive(go, showGroup2);
            isGroup2 = !showGroup2;
            if (group2.empty()) controlEnvironment = false;
            return;
        }
        GameObject* lead = mode1PlayerLead.get();
        engine::Camera* cam = engine::Camera::main();
        if (!lead || !cam) return;
        const Vector2 screen = playerInput.Gameplay.MousePosition.ReadValue<Vector2>();
        const Vector3 finger = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0.0f));
        const Vector3 leadPos = lead->transform()->position();
        offset = Vector3(leadPos.x - finger.x, 0.0f, leadPos.z - finger.z);
        isFollowingFinger = true;
    } else if (controlMode == 2.0f) {
        pulse();
        if (controlEnvironment)
            isGroup2 = !isGroup2;
        else
            movingLeft = !movingLeft;
    } else if (controlMode == 3.0f) {
        if (GameObject* director = lookDirector.get()) director->transform()->SetPosition(Position());
        if (controlEnvironment)
            isGroup2 = !isGroup2;
        else
            changeDirection = true;
    } else if (controlMode == 4.0f) {
        if (mode4Boosters || hitLeftWall || hitRightWall) invert = true;
    } else if (controlMode == 5.0f) {
        length += isSlingingLeft ? -lengthIncreaseSpeed : lengthIncreaseSpeed;
    } else if (controlMode == 6.0f) {
        const auto& side = isLineHopingLeft ? leftPlayerSide : rightPlayerSide;
        lineHopDirection = isLineHopingLeft ? Vector2(-1.0f, 0.0f) : Vector2(1.0f, 0.0f);
        lineHopOrigin = side ? side->transform()->position().xy() : Position().xy();
        switchLine = true;
    }
}

// ---------------------------------------------------------------- fitting to the mode

void PlayerController::WhatToSetActive() {
    GameObject* self = gameObject();
    if (!rb) rb = self->GetComponent<engine::Rigidbody2D>();
    if (!coll) coll = self->GetComponent<engine::CircleCollider2D>();
    if (!boxColl) boxColl = self->GetComponent<engine::BoxCollider2D>();
    if (!edgeColl) edgeColl = self->GetComponent<engine::EdgeCollider2D>();
    if (controlMode < 1.0f || controlMode > 6.0f ||
        controlMode != static_cast<float>(static_cast<int>(controlMode)))
        return;
    const int mode = static_cast<int>(controlMode);
    engine::Rigidbody2D* body = rb.get();

    if (body) {
        if (mode == 1) {
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
            body->SetVelocity(Vector2(0.0f, 0.0f));
        } else {
            body->SetConstraints(engine::RigidbodyConstraints2D::None);
            body->SetConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        }
        if (mode != 4) body->SetGravityScale(0.0f);
    }
    EnableIfThere(coll, mode != 2 && mode != 3);
    EnableIfThere(boxColl, mode == 3);
    EnableIfThere(edgeColl, mode == 2);

    SetActive(tailMode1, mode == 1);
    SetActive(tailMode2, mode == 2);
    SetActive(TailMode3, mode == 3);
    SetActive(tailMode4, mode == 4);
    if (mode != 6) SetActive(tailMode5, mode == 5);

    if (mode >= 4) moveHoriSpeed = 0.0f;
    if (mode != 4) mode4Boosters = false;
}

// ---------------------------------------------------------------- death

void PlayerController::Die() {
    InGameManager* gm = gameManager.get();
    if (gm) {
        // A death ends both camera freezes and the screen wrap.
        if (gm->camFrozenType2) {
            TeleportEnabled = false;
            gm->thingForX = nullptr;
            gm->camFrozenType2 = false;
        }
        if (gm->camFrozenType1) {
            TeleportEnabled = false;
            gm->thingForX = nullptr;
            gm->camFrozenType1 = false;
        }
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
        if (controlMode == 1.0f) {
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
    if (controlMode == 1.0f) {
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
    if (controlMode == 1.0f && (other->layer == engine::LayerMask::NameToLayer("Platforms") ||
                                other->layer == engine::LayerMask::NameToLayer("ReflectiveStuff")))
        PlayerDeath();
    if (other->CompareTag("Wall3")) isTouchingWall = true;
    if (other->CompareTag("PlayerKiller")) PlayerDeath();
    if (other->CompareTag("Sidewall")) PlayerDeath();
    if (other->CompareTag("Portal")) {
        portal = other;
        if (controlMode != 6.0f) TeleportPlayer();
    }
}

void PlayerController::OnCollisionExit2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->CompareTag("Wall3")) isTouchingWall = false;
}

}  // namespace vantorra
