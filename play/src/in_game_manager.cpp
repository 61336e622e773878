// The level run controller: scene creation and start, and the frame loop in its order. The parts
// it calls live by concern in in_game_run.cpp (the run's bookkeeping), in_game_panels.cpp,
// in_game_effects.cpp (camera and screen effects) and in_game_practice.cpp.
#include "play/in_game_manager.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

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

void InGameManager::Start() {
    if (levelMissing_)
        ShowLevelMissing();
    else
        StartRun();
}

void InGameManager::Update() {
    if (levelMissing_) return;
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
    UpdateScreenEffects(dt);
    // 8. and 9. The completion and game-over panels. (A portal that lost its exit removes itself.)
    UpdateCompletionPanel();
    UpdateGameOverPanel();
}

// ---------------------------------------------------------------- shared by the files

GameObject* InGameManager::PlayerLead() const {
    PlayerController* pc = playerController.get();
    return pc ? pc->mode1PlayerLead.get() : nullptr;
}

void InGameManager::PlaceLeadOnPlayer() {
    GameObject* lead = PlayerLead();
    GameObject* who = player.get();
    if (lead && who) lead->transform()->SetPosition(who->transform()->position());
}

// ---------------------------------------------------------------- editor test play

void InGameManager::PlaceRigAtTestStart() {
    GameObject* start = playerResetPos.get();
    if (!start) return;
    const Vector3 at = start->transform()->position();
    for (const engine::Ref<GameObject>* part : {&player, &moveThingy, &lookThiny})
        if (GameObject* go = part->get()) go->transform()->SetPosition(at);
}

void InGameManager::ResetTestViewAndEffects() {
    if (engine::VirtualCamera* vcam = virtualCamera.get()) vcam->orthographicSize = defaultZoom;
    changeZoom = backToDefaultZoom = changeRotation = changeColor = false;
    if (engine::SpriteRenderer* sprite = backgroundSprite.get()) sprite->color = defaultColor;
    if (BackGroundType2)
        for (const auto& back : AbstractBacks)
            if (engine::SpriteRenderer* s = back.get()) s->color = defaultColor;
    if (engine::Camera* second = secondCam.get()) second->transform()->SetLocalEulerZ(0.0f);
    if (engine::PostProcessVolume* v = bloom.get()) {
        v->bloom.tint = defaultTint;
        v->bloom.intensity = origionalBloomValue;
    }
    SetScreenWrap(false);
    camFrozenType1 = camFrozenType2 = false;
    thingForX = nullptr;
}

void InGameManager::HideWrapLines() {
    if (PlayerController* pc = playerController.get()) {
        detail::SetActive(pc->LineLeft, false);
        detail::SetActive(pc->LineRight, false);
    }
}

void InGameManager::ResetTestPlay() {
    // 1. For a moment the camera frames nothing but the player: it snaps onto the start.
    testDelayTime = 0.1f;
    setToResetPos = true;
    // 2.
    detail::SetActive(PauseBtn, true);
    detail::SetActive(PausedPnl, false);
    detail::SetActive(OverPnl, false);
    // 3. to 6.
    PlaceRigAtTestStart();
    ResetTestViewAndEffects();
    // 7.
    Time::timeScale = gameStartSpeed;
    // 8. Control mode 1, fitted; a teleport under way ends. A restart begins as a fresh test: what
    // the last try picked up on the way (boosters, the swapped environment, the directions of the
    // modes, the motion) is gone.
    if (PlayerController* pc = playerController.get()) {
        pc->controlMode = 1.0f;
        pc->mode4Boosters = false;
        pc->movingLeft = pc->isMovingLeft = pc->gravityLeft = pc->isSlingingLeft = pc->isLineHopingLeft =
            false;
        pc->holding = pc->isFollowingFinger = false;
        pc->controlEnvironment = pc->isGroup2 = false;
        detail::SetAllActive(pc->group1, true);
        detail::SetAllActive(pc->group2, true);
        if (engine::Rigidbody2D* body = pc->rb.get()) body->SetVelocity({0.0f, 0.0f});
        pc->WhatToSetActive();
        HideWrapLines();
        pc->CancelTeleporting();
    }
    // 9. The music starts where the start point lies in it.
    if (hasMusic)
        if (AudioManager* audio = audioMan.get()) {
            audio->Restart(kGameMusic);
            const float y = playerResetPos ? playerResetPos->transform()->position().y : 0.0f;
            const float speed = playerController ? playerController->moveSpeed : 0.0f;
            if (y > 0.0f && speed > 0.0f)
                audio->PlayAtSpecifTime(kGameMusic, y / speed);
            else
                audio->Restart(kGameMusic);
        }
    // 10.
    isNotPaused = true;
    isGameFinished = false;
    testPlayStopped_ = testPlayFinished_ = false;
}

void InGameManager::BackToEditor() {
    // 1.
    Time::timeScale = gameStartSpeed;
    isNotPaused = true;
    detail::SetActive(PauseBtn, true);
    detail::SetActive(PausedPnl, false);
    detail::SetActive(OverPnl, false);
    // 2. to 4.
    PlaceRigAtTestStart();
    ResetTestViewAndEffects();
    if (engine::Camera* second = secondCam.get()) second->gameObject()->SetActive(false);
    // 5. The editor's view, a little above the start point. (Its depth stays: the main camera
    // keeps its own distance behind the virtual camera.)
    if (engine::VirtualCamera* vcam = virtualCamera.get()) {
        vcam->Follow = nullptr;
        const Vector3 start = playerResetPos ? playerResetPos->transform()->position() : Vector3();
        vcam->transform()->SetPosition({start.x, start.y + 6.0f, vcam->transform()->position().z});
    }
    // 6.
    HideWrapLines();
    // 7. The editor's markers show again.
    ShowEditorMarkers();
    // 8. A teleport under way ends while the player is still shown (its sprite, colliders and
    // tails come back for its mode), then the rig goes.
    if (PlayerController* pc = playerController.get()) pc->CancelTeleporting();
    detail::SetActive(playerStuff, false);
    testPlayStopped_ = testPlayFinished_ = false;
    // 9.
    detail::SetActive(EditorManager, true);
    detail::SetActive(editorCanvas, true);
    gameObject()->SetActive(false);
}

}  // namespace vantorra
