/*
 * Times the switches between modes 1 and 2: a countdown of 7 to 30 seconds raises changeMode, the
 * spawner draws the next mode, and SwitchPlaced() restarts the countdown.
 */
#include "infinite/mode_controller.h"

#include "engine/time.h"
#include "infinite/infinite_random.h"

namespace vantorra {

ModeController::~ModeController() = default;

float ModeController::RandomTimer() { return static_cast<float>(InfiniteRandom::Range(7, 30)); }

void ModeController::Start() {
    gameMode = controlMode = prevGameMode = 1;
    changeMode = false;
    modeChangeTimer = RandomTimer();
}

void ModeController::Update() {
    modeChangeTimer -= engine::Time::deltaTime;
    changeMode = modeChangeTimer <= 0.0f;
}

void ModeController::changeConMode() { controlMode = gameMode; }

// False asks the caller to try again; the next call overwrites the second draw.
bool ModeController::DrawNextGameMode() {
    gameMode = InfiniteRandom::Range(1, 2);
    if (gameMode != prevGameMode) return true;
    gameMode = InfiniteRandom::Range(1, 2);
    return false;
}

void ModeController::SwitchPlaced() {
    modeChangeTimer = RandomTimer();
    // Lasts until the next Update() recomputes it from the new timer.
    changeMode = true;
    prevGameMode = gameMode;
}

void ModeController::ResetModes() {
    gameMode = controlMode = 1;
    changeMode = false;
    modeChangeTimer = RandomTimer();
}

}  // namespace vantorra
