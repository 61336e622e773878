// The infinite run's flow: start, pause, game over, replay with the reset of the scene's objects,
// the ways back to the start panel and to the main menu, and the three switches.
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "shell/ads_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using engine::GameObject;
using engine::Time;

namespace {

constexpr const char* kMainMenuScene = "MainMenu";

void SetActive(const engine::Ref<GameObject>& object, bool value) {
    if (GameObject* go = object.get()) go->SetActive(value);
}

}  // namespace

bool GameManager::PassAdGate() {
    if (!AdsManager::ActionWaitsForInterstitial()) return true;
    // The countdown is at 0 after a built-in level was played: this press counts the paced
    // action (which refills the countdown) instead of acting, so the button never stays dead.
    if (AdsManager* ads = AdsManager::Find()) ads->PlayInterAd();
    return false;
}

void GameManager::startGame() {
    if (!PassAdGate()) return;
    isNotPaused = true;
    SetActive(MainMenuPnl, false);
    Time::timeScale = initialSpeed;
    SetActive(PauseBtn, true);
    SetActive(scoreText, true);
    SetActive(highScoreText, false);
    SetActive(PausedPnl, false);
    SetActive(OverPnl, false);
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->Release();
    score = 0.0f;
}

void GameManager::pauseGameBtn() {
    FreezeTime();
    SetActive(PausedPnl, !isNotPaused);
}

void GameManager::FreezeTime() {
    if (isNotPaused) {
        Time::timeScale = 0.0f;
        isNotPaused = false;
    } else {
        Time::timeScale = initialSpeed;
        isNotPaused = true;
    }
}

void GameManager::gameOver() {
    isNotPaused = false;
    SetActive(OverPnl, true);
    SetActive(PausedPnl, false);
    SetActive(PauseBtn, false);
    if (score > highScore) {
        highScore = score;
        keys::Set(keys::highScore, highScore);
    }
}

void GameManager::replayGame() {
    // The gate comes first: a replay that cannot start leaves the game-over state as it is (a
    // reset without a start would run the scene under the game-over panel).
    if (!PassAdGate()) return;
    ResetObjects();
    initialSpeed = 1.0f;
    SetActive(player, true);
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->DrawNewFamilies();
    ChangeCol();
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->Release();
    isNotPaused = true;
    score = 0.0f;
    startGame();
}

void GameManager::ResetObjects() {
    for (size_t i = 0; i < objectsToReset.size(); ++i)
        if (engine::Transform* t = objectsToReset[i].get())
            t->SetPositionAndRotation(initialPositions[i], initialRotations[i]);
    if (ObjectSpawner* spawner = objSpawner.get()) spawner->DestroySpawned();
    score = 0.0f;
    initialSpeed = 1.0f;
    timeSinceLastIncrease = 0.0f;
    if (ModeController* modes = modeCon.get()) modes->ResetModes();
}

void GameManager::AddObjectToReset(engine::Transform* objectToReset) {
    if (!objectToReset) return;
    objectsToReset.emplace_back(objectToReset);
    initialPositions.push_back(objectToReset->position());
    initialRotations.push_back(objectToReset->eulerZ());
}

void GameManager::returnToMenu() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    SetActive(PauseBtn, false);
    SetActive(scoreText, false);
    SetActive(highScoreText, true);
    initialSpeed = 1.0f;
}

void GameManager::actuallyReturnToMenu() {
    if (engine::SceneManager::Exists(kMainMenuScene)) {
        engine::SceneManager::LoadScene(kMainMenuScene);
        if (CanvasPreserver* carrier = CanvasPreserver::Find())
            if (GameObject* menu = carrier->canvas.get()) menu->SetActive(true);
    } else {
        // A game started straight into the infinite mode has no menu to return to: it ends.
        engine::Application::Quit();
    }
    SetActive(PauseBtn, false);
    SetActive(scoreText, false);
    SetActive(highScoreText, false);
    initialSpeed = 1.0f;
    // The menu runs at normal speed, whatever the run's speed or pause was.
    Time::timeScale = 1.0f;
}

void GameManager::TurnMusic() {
    engine::AudioSource* music = MainMusic.get();
    if (isMusicOn) {
        if (music) music->Pause();
        musicMem = 1;
    } else {
        if (music) music->Play();
        musicMem = 0;
    }
    isMusicOn = !isMusicOn;
    keys::Set(keys::musicMem, musicMem);
    ApplyMusicImages();
}

void GameManager::TurnGraphics() {
    isGraphicsOn = !isGraphicsOn;
    graphMem = isGraphicsOn ? 0 : 1;
    keys::Set(keys::graphMem, graphMem);
    SetActive(GraphicsOnImg, isGraphicsOn);
    SetActive(GraphicsOffImg, !isGraphicsOn);
}

void GameManager::TurnOnLights() {
    isLightsOn = !isLightsOn;
    lightsMem = isLightsOn ? 0 : 1;
    keys::Set(keys::lightsMem, lightsMem);
    SetActive(LightsOnImg, isLightsOn);
    SetActive(LightsOffImg, !isLightsOn);
    SetActive(PlayerSpotLight, isLightsOn);
}

}  // namespace vantorra
