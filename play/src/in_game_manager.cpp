// The level run controller: scene creation and start, and the frame loop in its order. The parts
// it calls live by concern in in_game_run.cpp (the run's bookkeeping), in_game_panels.cpp,
// in_game_effects.cpp (camera and screen effects) and in_game_practice.cpp.
#include "play/in_game_manager.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "play/player_controller.h"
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

// Test play comes with the editor; until then these do nothing.
void InGameManager::ResetTestPlay() {}
void InGameManager::BackToEditor() {}

}  // namespace vantorra
