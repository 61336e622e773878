// The per-frame camera and screen effects of the run: camera framing and freezes, zoom, rotation,
// colour change and the portal clean-up. (Shake, pulse and the death fade: in_game_manager.cpp.)
#include <cmath>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/world.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"

namespace vantorra {

using detail::AdvanceProgress;
using detail::SmoothingFraction;
using detail::Toward;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kEffectEnd = 0.9999f;  // zoom, rotation and colour end above this progress
constexpr float kRecentreSeconds = 0.5f;

// The shortest turn from `from` to `to` in degrees, in -180..180.
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

engine::VirtualCamera* InGameManager::Framing() const {
    return componentBase ? componentBase.get() : virtualCamera.get();
}

void InGameManager::UpdateCameraFraming(float dt) {
    engine::VirtualCamera* vcam = virtualCamera.get();
    PlayerController* pc = playerController.get();
    engine::Transform* target = thingForX.get();
    // 1. The freeze target.
    if (target && vcam) {
        if (camFrozenType2) {
            // The camera drifts toward the target's x at a speed proportional to the x distance
            // left and inversely to the time left to climb to the target's height (y / moveSpeed).
            // When that time is up (or passed) within this frame, the camera arrives at once
            // rather than overshooting.
            const Vector3 at = vcam->transform()->position();
            const float moveSpeed = pc ? pc->moveSpeed : 5.0f;
            const float timeLeft = (target->position().y - at.y) / moveSpeed;
            const float share = timeLeft > dt ? dt / timeLeft : 1.0f;
            vcam->transform()->SetPosition(Vector3(at.x - (at.x - target->position().x) * share, at.y, at.z));
        } else if (camFrozenType1) {
            if (GameObject* who = player.get()) {
                const Vector3 p = target->position();
                target->SetPosition(Vector3(p.x, who->transform()->position().y, p.z));
            }
        }
    }
    // 2.
    detail::SetActive(UICamUnfreezer, camFrozenType2);
    // 3. What the camera follows and how tightly.
    engine::VirtualCamera* framing = Framing();
    auto widths = [framing](float dead, float soft) {
        if (!framing) return;
        framing->deadZoneWidth = dead;
        framing->softZoneWidth = soft;
    };
    if (camFrozenType1 && !camFrozenType2) {
        if (vcam) vcam->Follow = thingForX;
        widths(0.0f, 0.5f);
    } else if (camFrozenType2 && !camFrozenType1) {
        if (vcam) vcam->Follow = nullptr;
        widths(defaultDeadZoneWidth, defaultSoftZoneWidth);
    } else {
        if (vcam) vcam->Follow = player ? player->transform() : nullptr;
        if (setToResetPos) {
            widths(0.0f, 0.0f);
            testDelayTime -= dt;
            if (testDelayTime < 0.0f) setToResetPos = false;
        } else if (repositionCam) {
            widths(0.0f, 0.0f);
        } else if (pc && pc->controlMode == 1.0f) {
            widths(fullDeadZoneWidth, fullSoftZoneWidth);
        } else {
            widths(defaultDeadZoneWidth, defaultSoftZoneWidth);
        }
    }
    // 4. Re-centring.
    if (repositionCam) {
        positionT += dt;
        if (positionT > kRecentreSeconds) {
            repositionCam = false;
            positionT = 0.0f;
        }
    }
}

void InGameManager::UpdateZoomAndRotation(float dt) {
    engine::VirtualCamera* vcam = virtualCamera.get();
    if (backToDefaultZoom) {
        const float f = SmoothingFraction(defaultZoomLerpTime, dt);
        if (vcam) vcam->orthographicSize = Toward(vcam->orthographicSize, defaultZoom, f);
        if (AdvanceProgress(zoomT, f, kEffectEnd)) backToDefaultZoom = false;
    }
    if (changeZoom) {
        const float f = SmoothingFraction(zoomLerpTime, dt);
        if (vcam) vcam->orthographicSize = Toward(vcam->orthographicSize, zoomMagnitude, f);
        if (AdvanceProgress(zoomT, f, kEffectEnd)) changeZoom = false;
    }
    if (changeRotation) {
        const float f = SmoothingFraction(rotateLerpTime, dt);
        // Interpolating two turns about the view axis along the shorter arc.
        if (engine::Camera* second = secondCam.get()) {
            engine::Transform* turned = second->transform();
            const float now = turned->localEulerZ();
            turned->SetLocalEulerZ(now + DeltaAngle(now, rotateMagnitude) * f);
        }
        if (AdvanceProgress(rotateT, f, kEffectEnd)) changeRotation = false;
    }
}

void InGameManager::UpdateColorChange(float dt) {
    if (!changeColor) return;
    const float f = SmoothingFraction(lerpTime, dt);
    if (engine::SpriteRenderer* sprite = backgroundSprite.get()) {
        sprite->color = Toward(sprite->color, backgroundColor, f);
        if (BackGroundType2) {
            const engine::Color layers = Toward(sprite->color, backgroundColor, f);
            for (const auto& back : AbstractBacks)
                if (engine::SpriteRenderer* s = back.get()) s->color = layers;
        }
    }
    if (engine::PostProcessVolume* v = bloom.get()) v->bloom.tint = Toward(v->bloom.tint, tintColor, f);
    if (AdvanceProgress(t, f, kEffectEnd)) changeColor = false;
}

void InGameManager::CleanUpPortals() {
    // A portal whose exit is gone (the editor removed it) takes its whole pair with it.
    for (Portal* portal : engine::World::Current().FindObjectsOfType<Portal>()) {
        if (portal->endPortal) continue;
        // The settings sit on the first child of the placed object; never take the holder along.
        engine::Transform* parent = portal->transform()->parent();
        const bool ownObject = !parent || parent->gameObject()->name == "StuffHolder";
        engine::Destroy(ownObject ? portal->gameObject() : parent->gameObject());
    }
}

}  // namespace vantorra
