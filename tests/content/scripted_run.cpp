#include "scripted_run.h"

#include <algorithm>

#include "content/level_scenes.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/pref_keys.h"
#include "test_support/files.h"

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
    script = levels::ReadScript(
        test_support::ReadFile(std::string(VANTORRA_SOURCE_DIR) + "/assets/levels/" + title + ".input"));
    for (levels::ScriptEvent& e : script) e.frame = std::max(0, e.frame + shift);
    world.LoadSceneNow(title);
    player = engine::GameObject::Find("Player");
    pc = player ? player->GetComponent<PlayerController>() : nullptr;
    engine::GameObject* canvas = engine::GameObject::Find("GameCanvas");
    gm = canvas ? canvas->GetComponent<InGameManager>() : nullptr;
    frame = 0;
    next = 0;
}

void ScriptedRun::Step() {
    auto& input = engine::InputSystem::Current();
    const float width = static_cast<float>(engine::Screen::width),
                height = static_cast<float>(engine::Screen::height);
    for (; next < script.size() && script[next].frame <= frame; ++next) {
        const levels::ScriptEvent& e = script[next];
        const engine::Vector2 at{e.x * width, (1.0f - e.y) * height};
        if (e.kind == levels::ScriptEvent::Kind::Press) input.Press(Now(), at);
        if (e.kind == levels::ScriptEvent::Kind::Move) input.Move(Now(), at);
        if (e.kind == levels::ScriptEvent::Kind::Release) input.Release(Now());
    }
    Frames(1);
    ++frame;
}

bool ScriptedRun::StepTo(float y, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (!player->activeInHierarchy() || gm->isGameFinished) return false;
        if (player->transform()->position().y >= y) return true;
        Step();
    }
    return false;
}

}  // namespace vantorra::content
