// The run's bookkeeping: building a custom level from its file, the level's stored keys, the
// run's part of scene start, the music start, the attempts and progress it stores, the end of a
// run in game over or at the finish line, and the ad pacing gate.
#include <cmath>
#include <string>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "levels/level_store.h"
#include "levels/loaded_level.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "run_helpers.h"
#include "shell/ads_manager.h"
#include "shell/audio_manager.h"
#include "shell/canvas_preserver.h"
#include "shell/pref_keys.h"

namespace vantorra {

using detail::SetActive;
using detail::SetText;
using engine::GameObject;
using engine::Time;
using engine::Vector3;

namespace {

// The sprites of the direct children of every object of the player's three parallax lists, each
// once in `out`.
void CollectParallaxSprites(const PlayerController& pc,
                            std::vector<engine::Ref<engine::SpriteRenderer>>& out) {
    for (const auto* list : {&pc.scrollBackground, &pc.scrollBackground2, &pc.scrollBackground3})
        for (const auto& layer : *list)
            if (GameObject* go = layer.get())
                for (engine::Transform* child : go->transform()->children())
                    if (auto* sprite = child->gameObject()->GetComponent<engine::SpriteRenderer>()) {
                        bool known = false;
                        for (const auto& have : out) known = known || have.get() == sprite;
                        if (!known) out.emplace_back(sprite);
                    }
}

void RenderPostProcessing(engine::Camera* camera) {
    if (camera) camera->renderPostProcessing = keys::Get(keys::PostProcess) != 0;
}

engine::Camera* MainCameraObject() {
    GameObject* go = GameObject::Find("Main Camera");
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- scene creation

void InGameManager::BuildLevelFromFile() {
    if (!player)
        if (GameObject* go = GameObject::Find("Player")) player = go;
    if (GameObject* go = player.get()) playerController = go->GetComponent<PlayerController>();
    if (BackGroundType2)
        if (PlayerController* pc = playerController.get()) CollectParallaxSprites(*pc, AbstractBacks);

    CanvasPreserver* carrier = canvasPreserver.get();
    if (!carrier) {
        // The carrier holds the level's name: without it there is no level to build, and the run
        // is not started (scene start shows why instead).
        engine::Log::Error("No level to build: the scene carrier \"CanvasHolder\" is missing");
        levelMissing_ = true;
        return;
    }
    std::vector<engine::Tilemap*> layers = engine::World::Current().FindObjectsOfType<engine::Tilemap>(true);
    TilemapManager::ClearMap(layers);

    const std::string folder = !levelFolderOverride.empty() ? levelFolderOverride
                               : isImportedTho              ? TilemapManager::IMPORT_FOLDER()
                                                            : TilemapManager::SAVE_FOLDER();
    // The file is read once for the whole run: the keys hold the length of its text, and the
    // playfield is built from the record parsed from that same text.
    const LoadedLevel level = LoadedLevel::Read(LevelStore::LevelFilePath(folder, carrier->levelName));
    FormLevelKeys(level.text);
    TilemapManager::LoadMap(level.record, objectTiles, objectBaseObjects, allStuff, finishLineTemplate.get(),
                            endPortalTemplate.get());

    audioTest = nullptr;
    for (const auto& clip : musicLibrary)
        if (clip && clip->name() == carrier->musicName) audioTest = clip;
    if (!audioTest) engine::Log::Warning("No game music found!");
    if (AudioManager* audio = audioMan.get())
        if (audioTest) audio->ChangeGameMusic(audioTest);

    if (GameObject* go = background.get())
        if (auto* sprite = go->GetComponent<engine::SpriteRenderer>()) sprite->color = carrier->baseColor;
    whichBackground = carrier->whichBackground;
    if (BackGroundType2)
        for (const auto& sprite : AbstractBacks)
            if (engine::SpriteRenderer* s = sprite.get()) s->color = carrier->baseColor;
}

void InGameManager::FormLevelKeys(const std::string& fileText) {
    if (isTestPlay) return;
    if (isCustomLevel) {
        const std::string& name = canvasPreserver ? canvasPreserver->levelName : std::string();
        progressKey_ = LevelStore::ProgressKey(name, fileText);
        attemptsKey_ = LevelStore::AttemptsKey(name, fileText);
    } else {
        const std::string& title = engine::SceneManager::GetActiveSceneName();
        progressKey_ = LevelStore::BuiltInProgressKey(title);
        attemptsKey_ = LevelStore::BuiltInAttemptsKey(title);
    }
}

// ---------------------------------------------------------------- scene start

void InGameManager::HideEditorMarkers() {
    struct Markers {
        const char* tag;
        std::vector<engine::Ref<GameObject>>* list;
        bool collider;  // the picking circle of the editor is switched off too
    };
    const Markers markers[] = {
        {"ColorChanger", &colorChangerIcons, false},
        {"CamFreezer1", &camChanger1Icons, true},
        {"CamFreezer2", &camChanger2Icons, true},
        {"CamPositioner", &camPositionerIcons, true},
        {"Zoomer", &camZoomerIcons, false},
        {"Rotator", &camRotateIcons, false},
        {"Pulser", &pulserIcons, false},
        {"FakeGrid", &FakeGrid, false},
    };
    for (const Markers& m : markers) {
        m.list->clear();
        for (GameObject* go : GameObject::FindGameObjectsWithTag(m.tag)) {
            m.list->emplace_back(go);
            auto* sprite = go->GetComponent<engine::SpriteRenderer>();
            if (sprite) sprite->SetEnabled(false);
            if (m.collider)
                if (auto* circle = go->GetComponent<engine::CircleCollider2D>()) circle->SetEnabled(false);
            if (m.list == &FakeGrid && !sprite)
                if (auto* line = go->GetComponent<engine::LineRenderer>()) line->SetEnabled(false);
        }
    }
}

void InGameManager::ShowEditorMarkers() {
    for (const auto* list : {&colorChangerIcons, &camZoomerIcons, &camRotateIcons, &pulserIcons, &FakeGrid,
                             &camChanger1Icons, &camChanger2Icons, &camPositionerIcons})
        for (const auto& marker : *list) {
            GameObject* go = marker.get();
            if (!go) continue;
            auto* sprite = go->GetComponent<engine::SpriteRenderer>();
            if (sprite) sprite->SetEnabled(true);
            if (list == &FakeGrid && !sprite)
                if (auto* line = go->GetComponent<engine::LineRenderer>()) line->SetEnabled(true);
            // The editor picks the freezers and positioners by their circles.
            if (list == &camChanger1Icons || list == &camChanger2Icons || list == &camPositionerIcons)
                if (auto* circle = go->GetComponent<engine::CircleCollider2D>()) circle->SetEnabled(true);
        }
}

void InGameManager::StartRun() {
    // 1. and 2.
    startControlMode = 1.0f;
    if (keys::Get(keys::FirstTime) != 1) keys::Set(keys::PostProcess, 1);
    engine::Application::targetFrameRate = 60;
    // 3. The manager again, the finish line and the background; the player and its controller.
    if (AudioManager* found = AudioManager::FindInScene()) audioMan = found;
    finishLine = GameObject::FindWithTag("FinishLine");
    if (GameObject* go = GameObject::Find("BackgroundColor")) background = go;
    endOfLvlPos = finishLine ? finishLine->transform() : nullptr;
    if (!isTestPlay)
        if (GameObject* go = GameObject::Find("Player")) player = go;
    if (GameObject* go = player.get()) playerController = go->GetComponent<PlayerController>();
    if (!virtualCamera) virtualCamera = engine::FindObjectOfType<engine::VirtualCamera>();
    // 4. Test play starts in mode 1 with the camera at the start point.
    if (isTestPlay) {
        if (PlayerController* pc = playerController.get()) pc->controlMode = 1.0f;
        if (engine::VirtualCamera* vcam = virtualCamera.get())
            if (GameObject* start = playerResetPos.get())
                vcam->transform()->SetPosition(start->transform()->position());
    }
    // 5.
    hasMusic = static_cast<bool>(audioMan);
    playSong = true;
    levelSize = finishLine ? finishLine->transform()->position().y : 0.0f;
    // 6. The background variant of a custom level.
    if (isCustomLevel) {
        SetActive(Background1, whichBackground == 1);
        SetActive(Background2, whichBackground == 2);
        SetActive(Background3, whichBackground != 1 && whichBackground != 2);
    }
    // 7. Effects set-up.
    componentBase = virtualCamera;
    if (GameObject* go = GameObject::Find("Global Volume")) {
        globalVolume = go;
        volume = go->GetComponent<engine::PostProcessVolume>();
    }
    if (!volume) volume = engine::FindObjectOfType<engine::PostProcessVolume>();
    bloom = volume;
    chromaticAberration = volume;
    if (engine::PostProcessVolume* v = volume.get()) {
        origionalBloomValue = v->bloom.intensity;
        defaultTint = v->bloom.tint;
    }
    if (GameObject* go = background.get()) backgroundSprite = go->GetComponent<engine::SpriteRenderer>();
    if (engine::SpriteRenderer* sprite = backgroundSprite.get()) defaultColor = sprite->color;
    // 8. Editor markers are invisible in a run.
    HideEditorMarkers();
    // 9. and 10.
    ActiveScene = engine::SceneManager::GetActiveSceneName();
    if (BackGroundType2)
        if (PlayerController* pc = playerController.get()) CollectParallaxSprites(*pc, AbstractBacks);
    // 11. and 12. Attempts of this visit.
    hasReset = false;
    if (!isTestPlay) {
        attemptNo = attemptCounter = keys::Get(keys::inLevelCounter);
        SetText(attemptTxt, std::to_string(attemptCounter));
    }
    currentProgress = 0.0f;
    // 13. The stored music switch.
    ApplyMusicSwitch(keys::Get(keys::musicMem));
    // 14. Running.
    Time::timeScale = gameStartSpeed;
    isNotPaused = true;
    isGameFinished = isGameOver = false;
    SetActive(PauseBtn, true);
    SetActive(PausedPnl, false);
    SetActive(OverPnl, false);
    // 15. The pause panel's variant, or the test-play start.
    if (!isTestPlay) {
        SetActive(practicePauseManual, practiceMode && isPracticeManual);
        SetActive(practicePause, practiceMode && !isPracticeManual);
        SetActive(normalPause, !practiceMode);
    } else {
        ResetTestPlay();
    }
    // 16.
    SetActive(UICamUnfreezer, false);
    RenderPostProcessing(MainCameraObject());
}

// ---------------------------------------------------------------- every frame

void InGameManager::StartMusicOnce() {
    if (!hasMusic || !playSong) return;
    AudioManager* audio = audioMan.get();
    if (!audio) return;
    const float moveSpeed = playerController ? playerController->moveSpeed : 5.0f;
    // A level is laid out so that the player's y equals moveSpeed × the music time.
    auto playFrom = [&](bool startLater, float y) {
        audio->Restart(kGameMusic);
        if (startLater)
            audio->PlayAtSpecifTime(kGameMusic, y / moveSpeed);
        else
            audio->Restart(kGameMusic);
    };
    if (isTestPlay) {
        const float y = playerResetPos ? playerResetPos->transform()->position().y : 0.0f;
        playFrom(y > 0.0f, y);
    } else if (practiceMode) {
        GameObject* newest = checkPoints.empty() ? nullptr : checkPoints.back().get();
        playFrom(newest != nullptr, newest ? newest->transform()->position().y : 0.0f);
    } else {
        audio->Play(kGameMusic);
    }
    playSong = false;
}

void InGameManager::UpdateAttemptsAndProgress() {
    if (isTestPlay) return;
    attemptNo = keys::Get(keys::inLevelCounter);
    totalAttempts = attemptsKey_.empty() ? 0 : keys::Get(keys::LvlAttempts, attemptsKey_);
    attemptCounter = attemptNo;
    SetText(attemptTxt, std::to_string(attemptCounter));

    engine::Transform* start = startOfLvlPos.get();
    GameObject* end = finishLine.get();
    GameObject* who = player.get();
    if (!start || !end || !who) return;
    auto distance = [](Vector3 a, Vector3 b) { return engine::Vector2::Distance({a.x, a.y}, {b.x, b.y}); };
    const Vector3 endAt = end->transform()->position();
    const float length = distance(start->position(), endAt);
    // A level whose start point lies on the finish line has no way to go: its progress stays 0.
    if (length <= 0.0f) return;
    currentProgress = (length - distance(who->transform()->position(), endAt)) / length * 100.0f;
}

// ---------------------------------------------------------------- attempts and the level lists

void InGameManager::CountAttempt() {
    keys::Set(keys::inLevelCounter, attemptCounter + 1);
    if (!attemptsKey_.empty()) keys::Set(keys::LvlAttempts, attemptsKey_, totalAttempts + 1);
    RefreshLevelList();
}

void InGameManager::RefreshLevelList() {
    CanvasPreserver* carrier = canvasPreserver.get();
    if (!carrier) carrier = CanvasPreserver::Find();
    if (!carrier) return;
    if (isImportedTho)
        carrier->LoadImportedLvls();
    else if (isCustomLevel)
        carrier->LoadCustomLvls();
    else
        carrier->LoadLvls();
}

void InGameManager::PlayInterAd() {
    if (AdsManager* ads = AdsManager::Find()) ads->PlayInterAd();
}

bool InGameManager::AdGateOpen() {
    // The countdown is refilled only by the ad pacing, which counts nothing until a built-in level
    // was played: before that the countdown stays 0 and would lock replay and the way back to the
    // menu for good. So while "HasPlayed" is 0 the gate is open; afterwards it opens while the
    // stored "IadCount" is above 0.
    return keys::Get(keys::HasPlayed) == 0 || keys::Get(keys::IadCount) > 0;
}

// ---------------------------------------------------------------- the end of a run

void InGameManager::gameOver() {
    if (isTestPlay) {
        // The test stops where it ended: the player stays in view, the pause panel offers a
        // restart and the way back to the editor.
        if (!testPlayStopped_) testPlayFinished_ = isGameFinished;
        testPlayStopped_ = true;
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

void InGameManager::ReachFinishLine() {
    isGameFinished = true;
    startTimeForComplete = static_cast<float>(Time::time);
}

void InGameManager::resetProgress() {
    if (!progressKey_.empty()) keys::Set(keys::LvlProgress, progressKey_, 0.0f);
    if (!attemptsKey_.empty()) keys::Set(keys::LvlAttempts, attemptsKey_, 0);
}

}  // namespace vantorra
