// The panels of the run and their buttons: the completion and game-over panels counting up the
// percentage, pause, replay, the way back to the menu with its confirmation, the music switch and
// the scene reset.
#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "play/in_game_manager.h"
#include "run_helpers.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using detail::SetActive;
using detail::SetAllActive;
using detail::SetFill;
using detail::SetText;
using engine::GameObject;
using engine::Time;

namespace {

constexpr float kMusicVolume = 0.7f;
constexpr float kDeathSoundVolume = 0.3f;
// The completion panel counts up over this many seconds, the game-over panel over the other.
constexpr float kCompletePanelSeconds = 2.5f;
constexpr float kGameOverPanelSeconds = 1.5f;
constexpr const char* kMainMenuScene = "MainMenu";

// The music switch sets the level music and the two death sounds together.
void SetSoundVolumes(AudioManager* audio, bool on) {
    if (!audio) return;
    audio->ChangeClipVolume(kGameMusic, on ? kMusicVolume : 0.0f);
    audio->ChangeClipVolume("PlayerDeath1", on ? kDeathSoundVolume : 0.0f);
    audio->ChangeClipVolume("PlayerDeath2", on ? kDeathSoundVolume : 0.0f);
}

}  // namespace

std::string InGameManager::PercentText(float value) {
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return std::to_string(static_cast<long long>(std::nearbyint(value))) + "%";
}

// ---------------------------------------------------------------- the two panels of the end of a run

void InGameManager::UpdateCompletionPanel() {
    if (!isGameFinished) return;
    if (isTestPlay || practiceMode) {
        gameOver();
        return;
    }
    SetActive(CompletePnl, true);
    if (!progressKey_.empty()) keys::Set(keys::LvlProgress, progressKey_, 100.0f);
    const float stored = progressKey_.empty() ? 100.0f : keys::Get(keys::LvlProgress, progressKey_);
    const float g = engine::mathf::Clamp01((static_cast<float>(Time::time) - startTimeForComplete) /
                                           kCompletePanelSeconds);
    SetText(gameCompleteTxt, PercentText(g * stored));
    SetFill(GameCompleteProgressFillbar, g * stored / 100.0f);
}

void InGameManager::UpdateGameOverPanel() {
    if (!isGameOver) return;
    const float g =
        engine::mathf::Clamp01((static_cast<float>(Time::time) - startTime) / kGameOverPanelSeconds);
    SetText(gameOverProgressTxt, PercentText(g * currentProgress));
    SetFill(GameOverProgressFill, g * currentProgress / 100.0f);
}

// ---------------------------------------------------------------- buttons

void InGameManager::replayGame() {
    if (isTestPlay) return;
    if (!AdGateOpen()) {
        PlayInterAd();  // refills the countdown; the next press acts
        return;
    }
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
    PlayInterAd();
    if (!hasReset) {
        hasReset = true;
        CountAttempt();
    }
}

void InGameManager::HomeBtn() { SetActive(AreYouSurePnl, true); }

void InGameManager::CloseHomeBtn() { SetActive(AreYouSurePnl, false); }

void InGameManager::actuallyReturnToMenu() {
    if (!AdGateOpen()) {
        PlayInterAd();
        return;
    }
    keys::Set(keys::inLevelCounter, 0);
    if (!hasReset) {
        hasReset = true;
        if (!attemptsKey_.empty()) keys::Set(keys::LvlAttempts, attemptsKey_, totalAttempts + 1);
        RefreshLevelList();
    }
    LoadMainMenu();
    PlayInterAd();
    SetActive(PauseBtn, false);
    gameStartSpeed = 1.0f;
}

void InGameManager::BackFromMissingLevel() { LoadMainMenu(); }

void InGameManager::LoadMainMenu() {
    if (engine::SceneManager::Exists(kMainMenuScene)) {
        engine::SceneManager::LoadScene(kMainMenuScene);
        if (CanvasPreserver* carrier = CanvasPreserver::Find())
            if (GameObject* menu = carrier->canvas.get()) menu->SetActive(true);
    } else {
        // A game started straight into a level has no menu to return to: the button ends it.
        engine::Application::Quit();
    }
}

void InGameManager::ShowLevelMissing() {
    // Nothing of a run: the player does not set off, no music starts, nothing is counted or
    // stored; the panel says why and leads back to the menu.
    SetActive(player, false);
    hasMusic = false;
    playSong = false;
    isNotPaused = false;
    SetAllActive({PauseBtn, PausedPnl, OverPnl, CompletePnl, AreYouSurePnl, UICamUnfreezer}, false);
    SetActive(NoLevelPnl, true);
}

void InGameManager::pauseGameBtn() { practicePauseBtn(PausedPnl.get()); }

void InGameManager::practicePauseBtn(GameObject* panel) {
    AudioManager* audio = hasMusic ? audioMan.get() : nullptr;
    if (isNotPaused) {
        Time::timeScale = 0.0f;
        if (panel) panel->SetActive(true);
        if (audio) audio->Pause(kGameMusic);
        isNotPaused = false;
    } else {
        Time::timeScale = gameStartSpeed;
        if (panel) panel->SetActive(false);
        if (audio) audio->Unpause(kGameMusic);
        isNotPaused = true;
    }
}

void InGameManager::OpenPnlBtn(GameObject* panel) {
    if (panel) panel->SetActive(!panel->activeSelf());
}

void InGameManager::MusicBtn() {
    const int now = keys::Get(keys::musicMem);
    if (now != 0 && now != 1) return;
    keys::Set(keys::musicMem, now == 0 ? 1 : 0);
    // The button switches all three pause panels' images, also in test play.
    const bool on = now == 1;
    SetAllActive({MusicOnImg, PracticeMusicOnImg, ManualPracticeMusicOnImg}, on);
    SetAllActive({MusicOffImg, PracticeMusicOffImg, ManualPracticeMusicOffImg}, !on);
    SetSoundVolumes(audioMan.get(), on);
}

void InGameManager::ApplyMusicSwitch(int musicMem) {
    if (musicMem != 0 && musicMem != 1) return;
    const bool on = musicMem == 0;
    SetActive(MusicOnImg, on);
    SetActive(MusicOffImg, !on);
    if (!isTestPlay) {
        SetAllActive({PracticeMusicOnImg, ManualPracticeMusicOnImg}, on);
        SetAllActive({PracticeMusicOffImg, ManualPracticeMusicOffImg}, !on);
    }
    SetSoundVolumes(audioMan.get(), on);
}

void InGameManager::ResetScene() {
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
}

}  // namespace vantorra
