// Practice play of the run controller: checkpoints placed by taps and by time, the respawn at a
// death (at the newest checkpoint, or at the chosen start point in manual practice), the restart,
// the time freeze until the next tap, and the start-point controls of manual practice.
//
// Time runs only while the run is neither paused nor frozen: a tap that unfreezes time while the
// pause panel is open (a press on one of its buttons is a tap too) leaves time stopped until the
// panel is closed, and closing the panel after a practice death leaves time frozen until the next
// tap. So nothing moves behind an open pause panel, and a practice death always waits for a tap.
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "play/checkpoint_controller.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

namespace {

// The start point stays inside the playfield, strictly between -147 and 147.
constexpr float kStartPointHalfWidth = 147.0f;
// The camera object of the start-point controls is kept this far above the start point.
constexpr float kCamAboveStartPoint = 6.0f;
// The lens size of every manual-practice respawn.
constexpr float kManualPracticeLensSize = 18.0f;
// A saved freeze target this close to the origin counts as none.
constexpr float kNoTargetSquared = 1e-10f;

// The direction flag of `mode` (mode 1 has none).
bool* DirectionFlag(PlayerController& pc, float mode) {
    if (mode == 2.0f) return &pc.movingLeft;
    if (mode == 3.0f) return &pc.isMovingLeft;
    if (mode == 4.0f) return &pc.gravityLeft;
    if (mode == 5.0f) return &pc.isSlingingLeft;
    if (mode == 6.0f) return &pc.isLineHopingLeft;
    return nullptr;
}

void SetPosition(GameObject* object, Vector3 at) {
    if (object) object->transform()->SetPosition(at);
}

}  // namespace

// ---------------------------------------------------------------- checkpoints

void InGameManager::CountCheckpointTap() {
    if (!practiceMode) return;
    if (checkPointClicks <= 0) {
        SpawnCheckpoint();
        checkPointClicks = checkPointClicksNumber;
    } else {
        --checkPointClicks;
    }
}

void InGameManager::SpawnCheckpoint() {
    if (isPracticeManual) return;
    GameObject* marker = checkPointTemplate.get();
    GameObject* who = player.get();
    if (!marker || !who) return;
    GameObject* placed = engine::Instantiate(marker, who->transform()->position(), 0.0f);
    auto* saved = placed->GetComponent<CheckpointController>();
    if (!saved) saved = placed->AddComponent<CheckpointController>();
    SaveCheckpoint(*saved);
    checkPoints.emplace_back(placed);
}

void InGameManager::SaveCheckpoint(CheckpointController& saved) const {
    if (engine::VirtualCamera* vcam = virtualCamera.get()) {
        saved.CameraPosition = vcam->transform()->position();
        saved.cameraZoom = vcam->orthographicSize;
    }
    if (engine::Camera* second = secondCam.get()) saved.cameraRotation = second->transform()->localEulerZ();
    saved.wasCameraRotating = changeRotation;
    saved.cameraRotationT = rotateT;
    saved.cameraRotationGoal = rotateMagnitude;
    saved.cameraRotationLerpTime = rotateLerpTime;
    saved.wasCameraZooming = changeZoom;
    saved.cameraZoomT = zoomT;
    saved.cameraZoomGoal = zoomMagnitude;
    saved.cameraZoomLerpTime = zoomLerpTime;
    saved.camFreeze1 = camFrozenType1;
    saved.camFreeze2 = camFrozenType2;
    saved.thingForXPosition = thingForX ? thingForX->position() : Vector3();
    if (GameObject* who = player.get()) saved.playerPosition = who->transform()->position();
    if (PlayerController* pc = playerController.get()) {
        saved.playerMode = pc->controlMode;
        const bool* left = DirectionFlag(*pc, pc->controlMode);
        saved.playerDirectionLeft = left && *left;
        if (engine::Rigidbody2D* body = pc->rb.get()) {
            saved.playerVel_x = body->velocity().x;
            saved.playerVey_y = body->velocity().y;
        }
        saved.playerVelHori = pc->moveHoriSpeed;
        saved.Mode4Booster = pc->mode4Boosters;
    }
}

void InGameManager::removeLastCheckPoint() {
    if (checkPoints.empty()) return;
    if (GameObject* newest = checkPoints.back().get()) engine::Destroy(newest);
    checkPoints.pop_back();
}

// ---------------------------------------------------------------- the respawn

void InGameManager::respawnToCheckPoint() {
    if (isPracticeManual) {
        RespawnAtStartPoint();
        return;
    }
    GameObject* newest = checkPoints.empty() ? nullptr : checkPoints.back().get();
    const CheckpointController* saved = newest ? newest->GetComponent<CheckpointController>() : nullptr;
    if (!saved) {
        restartInPractice();  // no checkpoint yet: the level starts over
        return;
    }
    RestoreCheckpoint(*saved);
    PlayMusicFromHeight(newest->transform()->position().y);
}

void InGameManager::RestoreCheckpoint(const CheckpointController& saved) {
    // The camera and its effects, in the order they were saved.
    engine::VirtualCamera* vcam = virtualCamera.get();
    if (vcam) vcam->transform()->SetPosition(saved.CameraPosition);
    if (engine::Camera* second = secondCam.get()) second->transform()->SetLocalEulerZ(saved.cameraRotation);
    changeRotation = saved.wasCameraRotating;
    rotateT = saved.cameraRotationT;
    rotateMagnitude = saved.cameraRotationGoal;
    rotateLerpTime = saved.cameraRotationLerpTime;
    if (vcam) vcam->orthographicSize = saved.cameraZoom;
    changeZoom = saved.wasCameraZooming;
    zoomT = saved.cameraZoomT;
    zoomMagnitude = saved.cameraZoomGoal;
    zoomLerpTime = saved.cameraZoomLerpTime;
    // A zoom and a return to the default zoom cancel each other: a return started after the
    // checkpoint would otherwise pull against the zoom it resumes.
    if (changeZoom) backToDefaultZoom = false;
    camFrozenType1 = saved.camFreeze1;
    camFrozenType2 = saved.camFreeze2;
    if (camFrozenType1 || camFrozenType2) SetScreenWrap(true);
    // The freeze target: the death dropped it; a saved position brings it back.
    const Vector3 target = saved.thingForXPosition;
    if (target.sqrMagnitude() >= kNoTargetSquared) {
        if (engine::Transform* existing = thingForX.get()) {
            existing->SetPosition(target);
        } else {
            engine::Transform* made = GameObject::Create("CamFreezeTarget")->transform();
            made->SetPosition(target);
            thingForX = made;
        }
    }

    // The player: where it was, in its mode, direction and motion.
    SetPosition(player.get(), saved.playerPosition);
    SetPosition(PlayerLead(), saved.playerPosition);
    PlayerController* pc = playerController.get();
    if (!pc) return;
    // The body, colliders and tails fit the mode the player died in; a checkpoint of another mode
    // needs them fitted to its own, or the player would be stuck (a mode 1 body is frozen) or
    // fall (a mode 4 body keeps its gravity). The saved motion is set after the fitting.
    const bool otherMode = pc->controlMode != saved.playerMode;
    pc->controlMode = saved.playerMode;
    if (otherMode) pc->WhatToSetActive();
    if (bool* left = DirectionFlag(*pc, saved.playerMode)) *left = saved.playerDirectionLeft;
    pc->moveHoriSpeed = saved.playerVelHori;
    if (engine::Rigidbody2D* body = pc->rb.get())
        body->SetVelocity(engine::Vector2(saved.playerVel_x, saved.playerVey_y));
    pc->mode4Boosters = saved.Mode4Booster;
}

void InGameManager::RespawnAtStartPoint() {
    PlayerController* pc = playerController.get();
    GameObject* start = playerStuff.get();
    if (!pc || !start) return;
    const Vector3 at = start->transform()->position();
    // The player at the start point, facing left in every mode, in the start mode.
    SetPosition(player.get(), at);
    SetPosition(PlayerLead(), at);
    pc->movingLeft = pc->isMovingLeft = pc->gravityLeft = pc->isSlingingLeft = pc->isLineHopingLeft = true;
    pc->controlMode = startControlMode;
    // The camera at the start point with every effect and freeze cleared.
    engine::VirtualCamera* vcam = virtualCamera.get();
    if (vcam) vcam->transform()->SetPosition(at);
    if (engine::Camera* second = secondCam.get()) second->transform()->SetLocalEulerZ(0.0f);
    rotateMagnitude = rotateLerpTime = rotateT = 0.0f;
    zoomMagnitude = zoomLerpTime = zoomT = 0.0f;
    changeRotation = changeZoom = backToDefaultZoom = false;
    if (vcam) vcam->orthographicSize = kManualPracticeLensSize;
    camFrozenType1 = camFrozenType2 = false;
    SetScreenWrap(false);
    PlayMusicFromHeight(at.y);
    pc->WhatToSetActive();
}

void InGameManager::PlayMusicFromHeight(float y) {
    AudioManager* audio = hasMusic ? audioMan.get() : nullptr;
    if (!audio) return;
    const float moveSpeed = playerController ? playerController->moveSpeed : 5.0f;
    audio->Restart(kGameMusic);
    // A level is laid out so that the player's y equals moveSpeed × the music time.
    if (y > 0.0f && moveSpeed > 0.0f)
        audio->PlayAtSpecifTime(kGameMusic, y / moveSpeed);
    else
        audio->Restart(kGameMusic);
}

void InGameManager::restartInPractice() {
    if (AdGateOpen()) engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    PlayInterAd();
}

// ---------------------------------------------------------------- the time freeze

void InGameManager::FreezeTime() {
    const bool freezing = !timeFrozen;
    timeFrozen = freezing;
    const bool running = !timeFrozen && isNotPaused;
    Time::timeScale = running ? gameStartSpeed : 0.0f;
    PlaceLeadOnPlayer();
    if (isPracticeManual) ResetToStartPointInManualPractice();
    if (hasMusic && audioMan) {
        if (freezing)
            audioMan->Pause(kGameMusic);
        else if (running)
            audioMan->Unpause(kGameMusic);
    }
}

void InGameManager::ResetToStartPointInManualPractice() {
    GameObject* start = playerStuff.get();
    if (!start) return;
    const Vector3 at = start->transform()->position();
    SetPosition(player.get(), at);
    SetPosition(PlayerLead(), at);
    PlayerController* pc = playerController.get();
    if (!pc) return;
    // A start mode chosen since the player was last fitted (on the panel, while time was frozen)
    // gets its body, colliders and tails too.
    const bool otherMode = pc->controlMode != startControlMode;
    pc->controlMode = startControlMode;
    if (otherMode) pc->WhatToSetActive();
}

// ---------------------------------------------------------------- the start-point controls

void InGameManager::ResetPlayerPosition() { ResetToStartPointInManualPractice(); }

void InGameManager::MovePlayerPos(float no) {
    GameObject* start = playerStuff.get();
    if (!start) return;
    const Vector3 at = start->transform()->position();
    PlaceStartPoint(Vector3(at.x, levelSize * no, at.z));
}

void InGameManager::ChangeMoverPlayerSlider(float no) {
    engine::Slider* slider = movePlayerSlider.get();
    if (!slider) return;
    slider->SetValue(slider->value() + no);  // clamped to the slider's range
    MovePlayerPos(slider->value());
}

void InGameManager::StartChangeXPos() {
    if (GameObject* start = playerStuff.get()) lastXPos = start->transform()->position().x;
}

void InGameManager::MovePlayerPosHorizontal() {
    GameObject* start = playerStuff.get();
    if (!start) return;
    const Vector3 at = start->transform()->position();
    float x = at.x;
    if (x > -kStartPointHalfWidth && x < kStartPointHalfWidth) {
        const engine::Slider* slider = movePlayerSliderHorizontal.get();
        x = lastXPos + (slider ? slider->value() : 0.0f);
    } else {
        x = PushedBackInside(x);
    }
    PlaceStartPoint(Vector3(x, at.y, at.z));
}

void InGameManager::SliderHoriBackToZero() {
    // Back to the middle without moving the start point: the drag is over.
    if (engine::Slider* slider = movePlayerSliderHorizontal.get()) slider->SetValueWithoutNotify(0.0f);
    GameObject* start = playerStuff.get();
    if (!start) return;
    const Vector3 at = start->transform()->position();
    if (at.x > -kStartPointHalfWidth && at.x < kStartPointHalfWidth) return;
    PlaceStartPoint(Vector3(PushedBackInside(at.x), at.y, at.z));
}

float InGameManager::PushedBackInside(float x) const {
    return x <= -kStartPointHalfWidth ? lastXPos + 1.0f : lastXPos - 1.0f;
}

void InGameManager::PlaceStartPoint(Vector3 at) {
    SetPosition(playerStuff.get(), at);
    if (GameObject* camera = cam.get()) {
        const Vector3 own = camera->transform()->position();
        camera->transform()->SetPosition(Vector3(at.x, at.y + kCamAboveStartPoint, own.z));
    }
}

void InGameManager::ChangeStartControlMode(int mode) {
    startControlMode = static_cast<float>(mode);
    detail::SetText(controlModeTxt, std::to_string(mode));
}

}  // namespace vantorra
