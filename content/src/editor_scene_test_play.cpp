// Test play in the editor scene: the run rig's side. The run's pause panel shows the test's own
// content (resume, restart from the start point, back to the editor, the music switch) in place
// of the level run's variants; the run's attempt counter gives way to a "TEST PLAY" tag; the run
// controller knows the player's lead and look director; and the editor knows which of its world
// objects a test play hides.
#include <string>

#include "content/editor_scene.h"
#include "editor/building_creator.h"
#include "editor_scene_ui.h"
#include "editor_ui_kit.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "ui_parts.h"

namespace vantorra::content::editor_canvas {

using engine::GameObject;
namespace names = editor_scene;

namespace {

void HideNamed(GameObject* under, const char* name) {
    if (engine::Transform* found = under->transform()->Find(name)) found->gameObject()->SetActive(false);
}

void BuildTestPause(InGameManager& gm) {
    using namespace ui_parts;
    GameObject* paused = gm.PausedPnl.get();
    if (!paused) return;
    for (auto* variant : {&gm.normalPause, &gm.practicePause, &gm.practicePauseManual})
        if (GameObject* go = variant->get()) go->SetActive(false);

    GameObject* root = Stretched(names::kTestPlayPause, paused);
    engine::Text* title = Label(names::kTestPlayTitle, root, "PAUSED", 120.0f, kAccent, {0.5f, 0.5f},
                                {1000.0f, 200.0f}, {0.0f, 520.0f});
    engine::Button* resume = MakeButton(names::kTestResumeBtn, root, "icon_play", "RESUME", 0.0f);
    resume->onClick.AddListener(&gm, &InGameManager::pauseGameBtn);
    MakeButton(names::kTestRestartBtn, root, "icon_retry", "RESTART", 1.0f)
        ->onClick.AddListener(&gm, &InGameManager::ResetTestPlay);
    MakeButton(names::kBackToEditorBtn, root, "icon_edit", "BACK TO EDITOR", 2.0f)
        ->onClick.AddListener(&gm, &InGameManager::BackToEditor);
    engine::Button* music = MakeButton("TestMusicBtn", root, nullptr, "MUSIC", 3.0f);
    music->onClick.AddListener(&gm, &InGameManager::MusicBtn);
    GameObject* face = music->gameObject();
    GameObject* on = Box("TestMusicBtnOnImg", face, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f});
    Picture(on, "icon_music", kAccent)->raycastTarget = false;
    GameObject* off = Box("TestMusicBtnOffImg", face, {0.0f, 0.5f}, {100.0f, 100.0f}, {85.0f, 0.0f});
    Picture(off, "icon_music_off", engine::Color{0.6f, 0.6f, 0.7f, 1.0f})->raycastTarget = false;
    // In test play the run's music switch is this one.
    gm.MusicOnImg = on;
    gm.MusicOffImg = off;

    // A stopped test goes on only by a restart or back in the editor; the title says why it stopped.
    engine::Ref<InGameManager> run(&gm);
    engine::Ref<engine::Text> titleLabel(title);
    engine::Ref<GameObject> resumeButton(resume->gameObject());
    editor_ui::EveryFrame(root, [run, titleLabel, resumeButton] {
        const InGameManager* g = run.get();
        if (!g) return;
        const bool stopped = g->testPlayStopped();
        if (engine::Text* t = titleLabel.get())
            t->text = !stopped ? "PAUSED" : g->testPlayFinished() ? "FINISH!" : "CRASHED";
        if (engine::Text* t = titleLabel.get())
            t->color = stopped && !g->testPlayFinished() ? kDeathRed : kAccent;
        if (GameObject* r = resumeButton.get(); r && r->activeSelf() == stopped) r->SetActive(!stopped);
    });
}

}  // namespace

void WireTestPlay(BuildingCreator& bc, InGameManager& gm) {
    if (const GameObject* player = gm.player.get())
        if (const auto* pc = player->GetComponent<PlayerController>()) {
            gm.moveThingy = pc->mode1PlayerLead;
            gm.lookThiny = pc->lookDirector;
        }
    // A test play counts no attempts: its corner says what it is instead.
    GameObject* canvas = gm.gameObject();
    HideNamed(canvas, "AttemptLabel");
    HideNamed(canvas, "AttemptTxt");
    ui_parts::Label("TestPlayTag", canvas, "TEST PLAY", 44.0f, ui_parts::kGold, {0.0f, 1.0f}, {360.0f, 70.0f},
                    {210.0f, -90.0f});
    BuildTestPause(gm);

    for (const char* name : {"EditorGrid", "PlayfieldBorders", names::kStartMarker, "SelectionMarks"})
        if (GameObject* go = GameObject::Find(name)) bc.editorOnlyObjects.emplace_back(go);
}

}  // namespace vantorra::content::editor_canvas
