/*
 * Resets global game state, loads one level with its input script and advances the world one frame
 * at a time. Start has to come before Step and StepTo, because it creates the frame source and
 * looks up the player and game manager they use. The constructor and destructor both reset the
 * physics settings and the tilemap manager, so state set by one run doesn't reach the next test.
 */
#include "scripted_run.h"

#include <algorithm>

#include "content/level_scenes.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/pref_keys.h"

namespace vantorra::content {

ScriptedRun::ScriptedRun() : FrameTest(1.0 / 60.0) {
    engine::Physics2D::ResetSettings();
    TilemapManager::ResetForTests();
    keys::WriteFirstRunValues();
    ReloadBuiltInLevels();
    RegisterLevelScenes();
}

ScriptedRun::~ScriptedRun() {
    TilemapManager::ResetForTests();
    engine::Physics2D::ResetSettings();
}

void ScriptedRun::Start(const std::string& title, int shift) {
    script =
        engine::ReadInputScriptFile(std::string(VANTORRA_SOURCE_DIR) + "/assets/levels/" + title + ".input");
    // With a shift of -5, an event at frame 3 would land on -2, so it is held at frame 0.
    for (engine::InputScriptEvent& e : script.events) e.frame = std::max<int64_t>(0, e.frame + shift);
    world.LoadSceneNow(title);
    frames = std::make_unique<engine::ScriptedFrames>(world);
    frames->Play(script);
    player = engine::GameObject::Find("Player");
    pc = player ? player->GetComponent<PlayerController>() : nullptr;
    engine::GameObject* canvas = engine::GameObject::Find("GameCanvas");
    gm = canvas ? canvas->GetComponent<InGameManager>() : nullptr;
    frame = 0;
}

void ScriptedRun::Step() {
    world.Step(frames->BeginFrame(engine::InputScript::kFrameTime));
    ++frame;
}

bool ScriptedRun::StepTo(float y, int limit) {
    for (int i = 0; i < limit; ++i) {
        // Checked before the height, so a player who passes y in the same frame that ends the run
        // doesn't count as having reached it.
        if (!player->activeInHierarchy() || gm->isGameFinished) return false;
        if (player->transform()->position().y >= y) return true;
        Step();
    }
    return false;
}

}  // namespace vantorra::content
