// BuildingCreator: test play and the music test. Both hide the editor (its canvas and its own
// object, which stops its input and per-frame step) and hand over: test play to the run
// controller on `gameManager` (its BackToEditor shows the editor again), the music test to the
// music view (its Stop does). When the controller is shown again it puts back what it changed
// for the test.
#include "editor/building_creator.h"
#include "editor/music_guides.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/audio_manager.h"

namespace vantorra {

using engine::GameObject;
using engine::Vector3;

namespace {

// The view stands this far above the start marker.
constexpr float kViewAboveMarker = 6.0f;

void Show(const engine::Ref<GameObject>& object, bool shown) {
    if (GameObject* go = object.get()) go->SetActive(shown);
}

InGameManager* RunOf(const engine::Ref<GameObject>& gameManager) {
    GameObject* go = gameManager.get();
    return go ? go->GetComponent<InGameManager>() : nullptr;
}

}  // namespace

float BuildingCreator::ForwardSpeed() const {
    const InGameManager* run = RunOf(gameManager);
    const GameObject* player = run ? run->player.get() : nullptr;
    const PlayerController* controller = player ? player->GetComponent<PlayerController>() : nullptr;
    return controller ? controller->moveSpeed : 0.0f;
}

MusicGuides* BuildingCreator::MusicView() const {
    GameObject* go = musicCanvas.get();
    return go ? go->GetComponent<MusicGuides>() : nullptr;
}

// ---------------------------------------------------------------- test play

void BuildingCreator::TestPlayGame() {
    PlayClick();
    InGameManager* run = RunOf(gameManager);
    if (!run) {
        engine::Log::Error("BuildingCreator: the editor scene has no run controller for test play");
        return;
    }
    SetSelectedObj(nullptr);
    SetSelectedTemplate(nullptr);
    ClearPreview();
    delete_ = false;
    Show(extraCamera, true);
    // The level plays with the first group of layers in front, whichever group is being edited.
    for (const auto& layer : Group1ColorsToChange)
        if (engine::Tilemap* map = layer.get()) map->color.a = 1.0f;
    for (const auto& layer : Group2ColorsToChange)
        if (engine::Tilemap* map = layer.get()) map->color.a = 0.15f;
    LeaveForTest();

    // The run's start runs here, and once more when its object first becomes active: both give
    // the same state.
    run->Start();
    Show(gameManager, true);
    Show(playerStuff, true);
    Show(Canvas, false);
    engine::Time::timeScale = run->gameStartSpeed;
    Show(run->PausedPnl, false);
    run->isNotPaused = true;
    if (MusicGuides* guides = MusicView()) {
        Show(guides->settingsPnl, false);
        guides->isPaused = false;
    }
    gameObject()->SetActive(false);
}

void BuildingCreator::LeaveForTest() {
    awayForTest_ = true;
    // A run draws the world through the second camera (which turns with the rotation effect); the
    // main camera, which draws it while editing, only clears the screen meanwhile.
    if (engine::Camera* main = _camera.get()) {
        editorCullingMask_ = main->cullingMask;
        main->cullingMask = 0;
    }
    for (const auto& object : editorOnlyObjects) Show(object, false);
    ShowHiddenLayersForTest();
    // The run scrolls the parallax layers and keeps the finish line level with the player: both go
    // back to where they were when the editor returns.
    placesBeforeTest_.clear();
    auto remember = [this](GameObject* go) {
        if (go) placesBeforeTest_.emplace_back(go->transform(), go->transform()->position());
    };
    const InGameManager* run = RunOf(gameManager);
    const GameObject* player = run ? run->player.get() : nullptr;
    if (const PlayerController* pc = player ? player->GetComponent<PlayerController>() : nullptr)
        for (const auto* layers : {&pc->scrollBackground, &pc->scrollBackground2, &pc->scrollBackground3})
            for (const auto& layer : *layers) remember(layer.get());
    if (GameObject* finish = finishLine.get(); finish && !finish->IsTemplate()) remember(finish);
}

void BuildingCreator::ReturnFromTest() {
    awayForTest_ = false;
    if (engine::Camera* main = _camera.get()) main->cullingMask = editorCullingMask_;
    for (const auto& object : editorOnlyObjects) Show(object, true);
    HideLayersAgainAfterTest();
    for (const auto& [place, position] : placesBeforeTest_)
        if (engine::Transform* t = place.get()) t->SetPosition(position);
    placesBeforeTest_.clear();
}

// ---------------------------------------------------------------- the music test

void BuildingCreator::TestPlayMusic() {
    PlayClick();
    SetSelectedObj(nullptr);
    SetSelectedTemplate(nullptr);
    ClearPreview();
    delete_ = false;

    const float startY = playerHolder ? playerHolder->transform()->position().y : 0.0f;
    if (engine::VirtualCamera* view = cvCam.get()) {
        const Vector3 at = view->transform()->position();
        view->transform()->SetPosition({at.x, startY + kViewAboveMarker, at.z});
    }
    Show(musicCanvas, true);
    Show(Canvas, false);
    MusicGuides* guides = MusicView();
    if (guides) guides->LevelLength = levelSize;

    if (AudioManager* audio = AudioManager::FindInScene()) {
        const float speed = ForwardSpeed();
        // The music's time matches the marker's height.
        if (startY > 0.0f && speed > 0.0f)
            audio->PlayAtSpecifTime(kGameMusic, startY / speed);
        else
            audio->Restart(kGameMusic);
    }
    InGameManager* run = RunOf(gameManager);
    if (run) {
        Show(run->PausedPnl, false);
        run->isNotPaused = true;
    }
    if (guides) {
        Show(guides->settingsPnl, false);
        guides->isPaused = false;
    }
    engine::Time::timeScale = run ? run->gameStartSpeed : 1.0f;
    gameObject()->SetActive(false);
}

}  // namespace vantorra
