/*
 * Runs the infinite mode's scene headless for tests and lets them act as a player would, by
 * clicking controls, tapping the screen and letting time pass. Load fills the pointers to the
 * scene's main components, so it comes before the helpers that use the runner. Time, physics
 * settings, the log and the random numbers are global state, put into a known condition before
 * each test.
 */
#include "infinite_scene_fixture.h"

#include "content/infinite_scene.h"
#include "content/scenes.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/ui_testing.h"
#include "infinite/game_manager.h"
#include "infinite/infinite_random.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"

namespace infinite_test {

using engine::GameObject;

InfiniteScene::InfiniteScene() : FrameTest(kFrame) {
    engine::Time::Reset();
    engine::Physics2D::ResetSettings();
    engine::Log::ClearEntries();
    // A fixed seed gives each test the same sequence of random numbers.
    vantorra::InfiniteRandom::InitState(1234);
    vantorra::content::RegisterScenes();
}

InfiniteScene::~InfiniteScene() {
    engine::Physics2D::ResetSettings();
    engine::Time::Reset();
}

// Looks everything up afresh, so it must be called again after the scene is reloaded. A failed
// ASSERT leaves just this function; a caller that must stop as well wraps the call in
// ASSERT_NO_FATAL_FAILURE.
void InfiniteScene::Load() {
    world.LoadSceneNow(vantorra::content::kInfinityScene);
    Frames(1);
    GameObject* canvas = GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    gm = canvas->GetComponent<vantorra::GameManager>();
    GameObject* holder = GameObject::Find("ObjectSpawner");
    ASSERT_NE(holder, nullptr);
    spawner = holder->GetComponent<vantorra::ObjectSpawner>();
    modes = holder->GetComponent<vantorra::ModeController>();
    runner = GameObject::Find("Player");
    ASSERT_NE(runner, nullptr);
    pc = runner->GetComponent<vantorra::PlayerCon>();
    ASSERT_TRUE(gm && spawner && modes && pc);
}

void InfiniteScene::LoadAndStart() {
    Load();
    ASSERT_TRUE(Click(vantorra::content::infinity_ui::kStartBtn));
    Frames(1);
    ASSERT_TRUE(gm->isNotPaused);
}

void InfiniteScene::RunningSeconds(double seconds) {
    const double until = engine::Time::time + seconds;
    // The small tolerance keeps rounding in the summed frame times from adding a frame. Scaled
    // time stands still while the game is paused, so the guard ends the loop after a million
    // frames.
    for (int guard = 0; engine::Time::time < until - 1e-9 && guard < 1000000; ++guard) Frames(1);
}

bool InfiniteScene::Click(std::string_view name) { return engine::ui_testing::Click(name); }

void InfiniteScene::Tap(engine::Vector2 screen, double hold) {
    engine::InputSystem& input = engine::InputSystem::Current();
    const double now = engine::Time::unscaledTime;
    input.Press(now, screen);
    // The release is stamped in the future, so the frames below must run past it: 0.05 s is three
    // frames, and the added one makes four.
    input.Release(now + hold);
    world.StepSeconds(hold + kFrame, kFrame);
}

void InfiniteScene::MakeRunnerUntouchable() {
    if (auto* circle = runner->GetComponent<engine::CircleCollider2D>()) circle->SetEnabled(false);
}

std::string InfiniteScene::Text(std::string_view objectName) const {
    GameObject* go = GameObject::Find(objectName);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    // The placeholder names the object, so a failed comparison tells which text was absent.
    return text ? text->text : "<no text " + std::string(objectName) + ">";
}

bool InfiniteScene::Shown(std::string_view objectName) const {
    return GameObject::Find(objectName) != nullptr;
}

engine::Vector3 InfiniteScene::RunnerPosition() const { return runner->transform()->position(); }

size_t InfiniteScene::LiveObjects() const {
    size_t n = 0;
    for (GameObject* go : world.objects())
        if (!go->IsTemplate()) ++n;
    return n;
}

}  // namespace infinite_test
