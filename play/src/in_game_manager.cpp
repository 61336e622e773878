// The level run controller: scene creation and start, the frame loop in its order, the end of a
// run in game over, and the effects the player and the contacts start (shake, pulse, death fade,
// camera freezes, zoom, rotation, colour change, time freeze). The run's own parts are in
// in_game_run.cpp, the per-frame camera and colour effects in in_game_effects.cpp.
#include "play/in_game_manager.h"

#include "camera_shake.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

using detail::SetActive;
using detail::Toward;

InGameManager::~InGameManager() = default;

void InGameManager::Awake() {
    // Scene creation, before any scene start of the scene.
    if (GameObject* go = GameObject::Find("AudioManager")) audioMan = go->GetComponent<AudioManager>();
    canvasPreserver = CanvasPreserver::Find();
    if (GameObject* go = GameObject::Find("BackgroundColor")) background = go;
    if (CanvasPreserver* carrier = canvasPreserver.get()) {
        practiceMode = carrier->isPracticePlay;
        isPracticeManual = carrier->isPracticeManual;
    }
    if (isCustomLevel)
        BuildLevelFromFile();
    else
        FormLevelKeys({});
    if (engine::Camera* main = engine::Camera::main())
        main->renderPostProcessing = keys::Get(keys::PostProcess) != 0;
}

void InGameManager::Start() { StartRun(); }

void InGameManager::Update() {
    const float dt = Time::deltaTime;
    // 1. and 2.
    if (engine::Camera* second = secondCam.get())
        if (engine::VirtualCamera* vcam = virtualCamera.get())
            second->orthographicSize = vcam->orthographicSize;
    engine::Application::targetFrameRate = 60;
    // 3. The music starts once.
    StartMusicOnce();
    // 4. The finish line keeps level with the player sideways.
    if (GameObject* finish = finishLine.get())
        if (GameObject* who = player.get()) {
            const Vector3 at = finish->transform()->position();
            finish->transform()->SetPosition(Vector3(who->transform()->position().x, at.y, at.z));
        }
    // 5. Camera framing, freezes, zoom and rotation.
    UpdateCameraFraming(dt);
    UpdateZoomAndRotation(dt);
    // 6. Attempts and progress.
    UpdateAttemptsAndProgress();
    // 7. Shake, colour change, pulse and the death fade.
    detail::DecayShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity}, dt);
    UpdateColorChange(dt);
    // Bloom pulse: back toward the original intensity.
    if (pulseScreen) {
        const float f = detail::SmoothingFraction(pulseLerpTimeDown, dt);
        if (engine::PostProcessVolume* v = bloom.get())
            v->bloom.intensity = Toward(v->bloom.intensity, origionalBloomValue, f);
        if (detail::AdvanceProgress(pulseT, f, 0.9f)) pulseScreen = false;
    }
    // Death fade, on unscaled time so it runs to its end whatever the time scale.
    if (killBloom) {
        const float f = engine::mathf::Clamp01(killLerpTime * Time::unscaledDeltaTime);
        if (engine::PostProcessVolume* v = bloom.get()) {
            v->bloom.intensity = Toward(v->bloom.intensity, 0.0f, f);
            v->chromaticAberration.intensity = Toward(v->chromaticAberration.intensity, 0.0f, f);
        }
        if (engine::Image* image = gameOverImage.get())
            image->color.a = Toward(image->color.a, gameOverImageAlpha / 100.0f, f);
        if (detail::AdvanceProgress(killT, f, 0.9999f)) killBloom = false;
    }
    // 8. and 9. The completion and game-over panels; portals that lost their exit.
    UpdateCompletionPanel();
    UpdateGameOverPanel();
    CleanUpPortals();
}

void InGameManager::gameOver() {
    if (isTestPlay) {
        if (PlayerController* pc = playerController.get()) pc->controlMode = 1.0f;
        isGameFinished = false;
        Time::timeScale = 0.0f;
        SetActive(PausedPnl, true);
        if (hasMusic && audioMan) audioMan->Pause(kGameMusic);
        isNotPaused = false;
        return;
    }
    if (practiceMode) return;  // the practice death of the player respawns it
    // A run counts one attempt, however many deaths reach here (two killers at once, a death
    // after a failed hop that is reported again a frame later).
    if (!hasReset) {
        hasReset = true;
        CountAttempt();
    }
    startTime = static_cast<float>(Time::time);
    if (hasMusic && audioMan) audioMan->Pause(kGameMusic);
    isGameOver = true;
    if (!progressKey_.empty() && currentProgress > keys::Get(keys::LvlProgress, progressKey_))
        keys::Set(keys::LvlProgress, progressKey_, currentProgress);
    SetActive(OverPnl, true);
    SetActive(PausedPnl, false);
    SetActive(PauseBtn, false);
}

// ---------------------------------------------------------------- practice

void InGameManager::SpawnCheckpoint() {
    if (isPracticeManual) return;
    GameObject* marker = checkPointTemplate.get();
    GameObject* who = player.get();
    if (!marker || !who) return;
    checkPoints.emplace_back(engine::Instantiate(marker, who->transform()->position(), 0.0f));
    // level run: fill the marker's saved state (camera, effects, mode, direction, velocity).
}

void InGameManager::respawnToCheckPoint() {
    PlayerController* pc = playerController.get();
    GameObject* who = player.get();
    if (!pc || !who) return;
    if (isPracticeManual) {
        ResetToStartPointInManualPractice();
        pc->movingLeft = pc->isMovingLeft = pc->gravityLeft = pc->isSlingingLeft = pc->isLineHopingLeft =
            true;
        pc->WhatToSetActive();
        // level run: camera, effects and music of the manual start point.
        return;
    }
    GameObject* newest = checkPoints.empty() ? nullptr : checkPoints.back().get();
    if (!newest) {
        restartInPractice();  // no checkpoint yet: the level starts over
        return;
    }
    const Vector3 at = newest->transform()->position();
    who->transform()->SetPosition(at);
    if (GameObject* lead = PlayerLead()) lead->transform()->SetPosition(at);
    // level run: restore camera, effects, mode, direction, velocity, boosters and music.
}

// ---------------------------------------------------------------- effects

void InGameManager::ShakeCamera(float intensity, float timer) {
    if (isTestPlay || practiceMode) return;
    detail::StartShake(virtualCamera.get(), {shakerTimer, shakerTimeTotal, startingIntensity}, intensity,
                       timer);
}

void InGameManager::PulseScreen() {
    if (engine::PostProcessVolume* v = bloom.get()) v->bloom.intensity = pulseValue;
    pulseT = 0.0f;
    pulseScreen = true;
}

void InGameManager::KillBloom() { killBloom = true; }

void InGameManager::FreezeTime() {
    const bool freezing = !timeFrozen;
    Time::timeScale = freezing ? 0.0f : gameStartSpeed;
    timeFrozen = freezing;
    PlaceLeadOnPlayer();
    if (isPracticeManual) ResetToStartPointInManualPractice();
    if (hasMusic && audioMan) {
        if (freezing)
            audioMan->Pause(kGameMusic);
        else
            audioMan->Unpause(kGameMusic);
    }
}

void InGameManager::ChangeCol() {
    if (practiceMode) return;
    t = 0.0f;
    changeColor = true;
}

void InGameManager::FreezeCamType1() {
    camFrozenType2 = false;
    ReturnDefaultZoom();
    if (camFrozenType1) {
        camFrozenType1 = false;
        SetScreenWrap(false);
        thingForX = nullptr;
    } else {
        camFrozenType1 = true;
        SetScreenWrap(true);
    }
}

void InGameManager::FreezeCamType2() {
    camFrozenType1 = false;
    ReturnDefaultZoom();
    if (camFrozenType2) {
        camFrozenType2 = false;
        SetScreenWrap(false);
        thingForX = nullptr;
    } else {
        camFrozenType2 = true;
        SetScreenWrap(true);
    }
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

void InGameManager::FadeOutAudio() {
    if (isTestPlay || practiceMode) return;
    if (AudioManager* audio = audioMan.get()) audio->FadeOut();
}

void InGameManager::EndingSequenceInit() {
    SetActive(finishingSeq, true);
    if (AudioManager* audio = audioMan.get()) audio->Play("Finishing");
}

void InGameManager::SetScreenWrap(bool on) {
    if (PlayerController* pc = playerController.get()) pc->TeleportEnabled = on;
}

GameObject* InGameManager::PlayerLead() const {
    PlayerController* pc = playerController.get();
    return pc ? pc->mode1PlayerLead.get() : nullptr;
}

void InGameManager::PlaceLeadOnPlayer() {
    GameObject* lead = PlayerLead();
    GameObject* who = player.get();
    if (lead && who) lead->transform()->SetPosition(who->transform()->position());
}

void InGameManager::ResetToStartPointInManualPractice() {
    GameObject* start = playerStuff.get();
    GameObject* who = player.get();
    if (!start || !who) return;
    const Vector3 at = start->transform()->position();
    who->transform()->SetPosition(at);
    if (GameObject* lead = PlayerLead()) lead->transform()->SetPosition(at);
    if (PlayerController* pc = playerController.get()) pc->controlMode = startControlMode;
}

}  // namespace vantorra
