// Practice play of the run controller: checkpoints placed by taps and by time, the respawn at a
// death, the time freeze until the next tap, and the start-point controls of manual practice.
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

// ---------------------------------------------------------------- checkpoints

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

void InGameManager::CountCheckpointTap() {
    if (!practiceMode) return;
    if (checkPointClicks <= 0) {
        SpawnCheckpoint();
        checkPointClicks = checkPointClicksNumber;
    } else {
        --checkPointClicks;
    }
}

void InGameManager::restartInPractice() {
    if (AdGateOpen()) engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    PlayInterAd();
}

void InGameManager::removeLastCheckPoint() {
    if (checkPoints.empty()) return;
    if (GameObject* newest = checkPoints.back().get()) engine::Destroy(newest);
    checkPoints.pop_back();
}

// The start-point controls of manual practice come with practice play; until then they do nothing.
void InGameManager::ResetPlayerPosition() {}
void InGameManager::MovePlayerPos(float) {}
void InGameManager::ChangeMoverPlayerSlider(float) {}
void InGameManager::StartChangeXPos() {}
void InGameManager::MovePlayerPosHorizontal() {}
void InGameManager::SliderHoriBackToZero() {}
void InGameManager::ChangeStartControlMode(int mode) { startControlMode = static_cast<float>(mode); }

// ---------------------------------------------------------------- the time freeze and the start point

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
