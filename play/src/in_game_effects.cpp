// The camera and screen effects of the run: the operations the player, the contacts and practice
// start them with (shake, pulse, death fade, camera freezes, re-centring, zoom, rotation, colour
// change, the audio fade-out, the ending sequence), and their part of the frame loop: camera
// framing and freezes, zoom and rotation, shake, colour, pulse and death fade.
#include <cmath>
#include <optional>

#include "camera_shake.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"

namespace vantorra {

using detail::AdvanceProgress;
using detail::SetActive;
using detail::SmoothingFraction;
using detail::Toward;
using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float kEffectEnd = 0.9999f;  // zoom, rotation, colour and the death fade end above this progress
constexpr float kPulseEnd = 0.9f;
constexpr float kType2TargetAbove = 10.0f;  // a type 2 freeze target lies this far above its freezer
constexpr float kRecentreSeconds = 0.5f;

// The shortest turn from `from` to `to` in degrees, in -180..180.
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// An empty scene object as the camera freeze target. It stays in the scene when the freeze ends.
engine::Transform* NewFreezeTarget(Vector3 at) {
    engine::Transform* target = GameObject::Create("CamFreezeTarget")->transform();
    target->SetPosition(at);
    return target;
}

}  // namespace

// ---------------------------------------------------------------- camera

void InGameManager::ShakeCamera(float intensity, float timer) {
    if (isTestPlay || practiceMode) return;
    detail::StartShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity}, intensity,
                       timer);
}

void InGameManager::FreezeCamType1() { ToggleCamFreeze(camFrozenType1, camFrozenType2); }

void InGameManager::FreezeCamType2() { ToggleCamFreeze(camFrozenType2, camFrozenType1); }

void InGameManager::ToggleCamFreeze(bool& own, bool& other) {
    other = false;
    ReturnDefaultZoom();
    own = !own;
    SetScreenWrap(own);
    if (!own) thingForX = nullptr;
}

void InGameManager::PassCamFreezer1(Vector3 freezerPosition) {
    if (!camFrozenType1) thingForX = NewFreezeTarget(Vector3(freezerPosition.x, freezerPosition.y, 0.0f));
    FreezeCamType1();
}

void InGameManager::PassCamFreezer2(Vector3 freezerPosition) {
    if (!camFrozenType2)
        thingForX = NewFreezeTarget(Vector3(freezerPosition.x, freezerPosition.y + kType2TargetAbove, 0.0f));
    FreezeCamType2();
}

bool InGameManager::EndCameraFreezes() {
    if (!camFrozenType1 && !camFrozenType2) return false;
    thingForX = nullptr;
    camFrozenType1 = camFrozenType2 = false;
    return true;
}

void InGameManager::PositionCam() {
    positionT = 0.0f;
    repositionCam = true;
}

void InGameManager::ReturnDefaultZoom() {
    changeZoom = false;
    backToDefaultZoom = true;
    zoomT = 0.0f;
}

void InGameManager::ChangeZoom(float magnitude, float lerpTime_) {
    zoomMagnitude = magnitude;
    zoomLerpTime = lerpTime_;
    zoomT = 0.0f;
    changeZoom = true;
    backToDefaultZoom = false;
}

void InGameManager::ChangeRotation(float magnitude, float lerpTime_) {
    rotateMagnitude = magnitude;
    rotateLerpTime = lerpTime_;
    rotateT = 0.0f;
    changeRotation = true;
}

void InGameManager::SetScreenWrap(bool on) {
    if (PlayerController* pc = playerController.get()) pc->TeleportEnabled = on;
}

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
    SetActive(UICamUnfreezer, camFrozenType2);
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
        } else if (pc && pc->IsMode(ControlMode::FollowFinger)) {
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

// ---------------------------------------------------------------- screen

void InGameManager::PulseScreen() {
    if (engine::PostProcessVolume* v = bloom.get()) v->bloom.intensity = pulseValue;
    pulseT = 0.0f;
    pulseScreen = true;
}

void InGameManager::KillBloom() { killBloom = true; }

void InGameManager::ChangeCol() {
    if (practiceMode) return;
    t = 0.0f;
    changeColor = true;
}

void InGameManager::PassColorChanger(std::optional<engine::Color> background,
                                     std::optional<engine::Color> tint, float rate) {
    changeColor = false;
    if (background) backgroundColor = *background;
    if (tint) tintColor = *tint;
    lerpTime = rate;
    ChangeCol();
}

void InGameManager::FadeOutAudio() {
    if (isTestPlay || practiceMode) return;
    if (AudioManager* audio = audioMan.get()) audio->FadeOut();
}

void InGameManager::EndingSequenceInit() {
    SetActive(finishingSeq, true);
    if (AudioManager* audio = audioMan.get()) audio->Play("Finishing");
}

void InGameManager::UpdateScreenEffects(float dt) {
    detail::DecayShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity}, dt);
    UpdateColorChange(dt);
    // Bloom pulse: back toward the original intensity.
    if (pulseScreen) {
        const float f = SmoothingFraction(pulseLerpTimeDown, dt);
        if (engine::PostProcessVolume* v = bloom.get())
            v->bloom.intensity = Toward(v->bloom.intensity, origionalBloomValue, f);
        if (AdvanceProgress(pulseT, f, kPulseEnd)) pulseScreen = false;
    }
    // Death fade, on unscaled time so it runs to its end whatever the time scale.
    if (killBloom) {
        const float f = engine::mathf::Clamp01(killLerpTime * engine::Time::unscaledDeltaTime);
        if (engine::PostProcessVolume* v = bloom.get()) {
            v->bloom.intensity = Toward(v->bloom.intensity, 0.0f, f);
            v->chromaticAberration.intensity = Toward(v->chromaticAberration.intensity, 0.0f, f);
        }
        if (engine::Image* image = gameOverImage.get())
            image->color.a = Toward(image->color.a, gameOverImageAlpha / 100.0f, f);
        if (AdvanceProgress(killT, f, kEffectEnd)) killBloom = false;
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

}  // namespace vantorra
