/*
 * Puts the engine's shared state in a known condition, loads the menu scene and drives it by
 * presses. Time, physics settings and render scale outlive a test, so they are reset on the way in
 * and again on the way out. Load has to come before the pointers it fills are used, and a second
 * Load replaces them. Click and Escape each run one frame, so their effect is there when they
 * return.
 */
#include "menu_scene_fixture.h"

#include "content/menu_scene.h"
#include "content/scenes.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui_testing.h"
#include "infinite/infinite_random.h"
#include "infinite/object_spawner.h"
#include "shell/canvas_preserver.h"
#include "shell/main_game_manager.h"

namespace menu_test {

using engine::GameObject;

MenuScene::MenuScene() : FrameTest(kFrame) {
    engine::Time::Reset();
    engine::Physics2D::ResetSettings();
    engine::Log::ClearEntries();
    engine::RenderSettings::renderScale = 1.0f;
    vantorra::InfiniteRandom::InitState(4321);
    vantorra::content::RegisterScenes();
}

MenuScene::~MenuScene() {
    engine::Physics2D::ResetSettings();
    engine::Time::Reset();
    engine::RenderSettings::renderScale = 1.0f;
}

void MenuScene::Load() {
    world.LoadSceneNow(vantorra::content::kMenuScene);
    Frames(1);
    menu = vantorra::MainGameManager::Find();
    carrier = vantorra::CanvasPreserver::instance();
    GameObject* holder = GameObject::Find("ObjectSpawner");
    // A missing spawner object becomes null here, so the check below reports a failure and the
    // test does not crash on the lookup.
    spawner = holder ? holder->GetComponent<vantorra::ObjectSpawner>() : nullptr;
    ASSERT_TRUE(menu && carrier && spawner);
}

bool MenuScene::Click(std::string_view name) {
    const bool clicked = engine::ui_testing::Click(name);
    Frames(1);  // a panel it opened is laid out for the next press
    return clicked;
}

void MenuScene::Escape() {
    engine::InputSystem::Current().KeyPress(engine::Time::unscaledTime, engine::KeyCode::Escape);
    Frames(1);
}

bool MenuScene::Shown(std::string_view name) const { return GameObject::Find(name) != nullptr; }

GameObject* MenuScene::Object(std::string_view name) const { return GameObject::Find(name); }

}  // namespace menu_test
