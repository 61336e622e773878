// The demo level played to its finish line by the real run rig: the built-in scene "Neon Ascent"
// headless, a scripted player that follows the level's route (taps and holds at the route's
// corners, the lead moved along it in mode 1 as a finger would move it), and nothing may kill it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/level_scenes.h"
#include "demo_level.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "levels/tilemap_manager.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "shell/pref_keys.h"
#include "test_support/frame_test.h"

namespace vantorra::content {
namespace {

using demo::RoutePoint;
using engine::GameObject;

constexpr double kFrame = test_support::kPhysicsStep;

// Where the route wants a mode 1 player at height y: on the route's mode 1 stretch that spans y,
// or, between those stretches, where the player already is.
float SteerX(const std::vector<RoutePoint>& route, float y, float current) {
    for (size_t i = 1; i < route.size(); ++i) {
        const RoutePoint& a = route[i - 1];
        const RoutePoint& b = route[i];
        if (b.mode != 1 || b.move != RoutePoint::Move::Path || y < a.y || y > b.y) continue;
        return b.y - a.y < 1e-4f ? b.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    }
    return current;
}

struct Action {
    enum Kind { Tap, Press, Release, TapIfMovingLeft } kind;
    float y;
};

class DemoPlaythroughTest : public test_support::FrameTest {
   protected:
    DemoPlaythroughTest() {
        engine::Physics2D::ResetSettings();
        TilemapManager::ResetForTests();
        keys::WriteFirstRunValues();
        RegisterLevelScenes();
    }
    ~DemoPlaythroughTest() override {
        TilemapManager::ResetForTests();
        engine::Physics2D::ResetSettings();
    }
};

TEST_F(DemoPlaythroughTest, ScriptedPlayerFollowingTheRouteReachesTheFinishLine) {
    world.LoadSceneNow(std::string(demo::kTitle));
    Frames(1);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* pc = player->GetComponent<PlayerController>();
    auto* gm = GameObject::Find("GameCanvas")->GetComponent<InGameManager>();
    GameObject* lead = pc->mode1PlayerLead.get();

    const std::vector<RoutePoint> route = demo::DemoRoute();
    const std::vector<Action> actions = {
        {Action::Tap, 93.0f},    {Action::TapIfMovingLeft, 108.2f},
        {Action::Tap, 129.0f},   {Action::Tap, 144.0f},
        {Action::Tap, 159.0f},   {Action::Tap, 200.0f},
        {Action::Tap, 211.0f},   {Action::Tap, 224.0f},
        {Action::Press, 250.5f}, {Action::Release, 252.5f},
        {Action::Press, 272.0f}, {Action::Release, 274.25f},
        {Action::Press, 296.1f}, {Action::Release, 299.0f},
        {Action::Tap, 360.0f},   {Action::Tap, 370.0f},
        {Action::Tap, 380.0f},   {Action::Tap, 390.0f},
    };
    size_t next = 0;
    auto& input = engine::InputSystem::Current();
    const int limit = static_cast<int>(100.0 / kFrame);
    for (int frame = 0; frame < limit && !gm->isGameFinished; ++frame) {
        ASSERT_TRUE(player->activeInHierarchy())
            << "died at y " << player->transform()->position().y << " in mode " << pc->controlMode;
        const float y = player->transform()->position().y;
        if (pc->IsMode(vantorra::ControlMode::FollowFinger) && !pc->teleporting) {
            engine::Vector3 at = lead->transform()->position();
            lead->transform()->SetPosition({SteerX(route, at.y + 0.5f, at.x), at.y, at.z});
        }
        while (next < actions.size() && y >= actions[next].y) {
            const Action& a = actions[next++];
            if (a.kind == Action::TapIfMovingLeft && !pc->movingLeft) continue;
            if (a.kind != Action::Release) input.Press(Now() + 0.001, {270.0f, 480.0f});
            if (a.kind == Action::Tap || a.kind == Action::TapIfMovingLeft)
                input.Release(Now() + kFrame + 0.001);
            if (a.kind == Action::Release) input.Release(Now() + 0.001);
        }
        Frames(1);
    }
    EXPECT_TRUE(gm->isGameFinished) << "stopped at y " << player->transform()->position().y;
    EXPECT_EQ(next, actions.size());
}

}  // namespace
}  // namespace vantorra::content
