// The runner in the real scene: finger following, the zigzag and its taps, deaths at killers and
// side walls, switchers, exploding mines.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/infinite_scene.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/world.h"
#include "infinite/game_manager.h"
#include "infinite/mode_controller.h"
#include "infinite/object_spawner.h"
#include "infinite/player_con.h"
#include "infinite_scene_fixture.h"

namespace infinite_test {
namespace {

using engine::GameObject;
using engine::Time;
using engine::Vector2;
using engine::Vector3;
namespace ui = vantorra::content::infinity_ui;

// The view is 18 units wide on the 540 pixels of the headless screen.
constexpr float kPixelsPerUnit = 540.0f / 18.0f;

// Starts a run in an empty lane: the spawner is told that its area is taken, so it places nothing,
// and what it had already placed is removed. Each test then puts in the runner's way just what it
// needs.
class Runner : public InfiniteScene {
   protected:
    void SetUp() override {
        LoadAndStart();
        // The patterns stay away unless a test places one.
        spawner->isInBound = true;
        // Comes after the block above; with the area still marked as free, the next frame could
        // put a new pattern in place of the ones removed.
        spawner->DestroySpawned();
        Frames(1);
    }
    engine::InputSystem& Input() { return engine::InputSystem::Current(); }
    double Now() const { return Time::unscaledTime; }
    // Puts a clone of the template named `name` at `at` (as the spawner would).
    GameObject* Place(const vantorra::ObjectSpawner::Templates& list, const std::string& name, Vector3 at) {
        for (const auto& t : list)
            if (t->name == name) return engine::Instantiate(t.get(), at, 0.0f);
        // This failure does not stop the test, so the caller gets null and has to check the result
        // before using it.
        ADD_FAILURE() << "no template " << name;
        return nullptr;
    }
    // Setting gameMode alone changes what the spawner draws; the runner steers by the new mode
    // once changeConMode has run.
    void ZigzagMode() {
        modes->gameMode = 2;
        modes->changeConMode();
    }
};

TEST_F(Runner, InFollowModeItKeepsItsOffsetToTheFingerWhileHeld) {
    const float x0 = RunnerPosition().x;
    Input().Press(Now(), {200.0f, 300.0f});
    Frames(2);
    // 60 pixels to the right at 30 pixels a unit make 2 units. The frames between the events let
    // each one take effect before the next.
    Input().Move(Now(), {260.0f, 320.0f});
    Frames(2);
    EXPECT_NEAR(RunnerPosition().x, x0 + 60.0f / kPixelsPerUnit, 1e-3f)
        << "2 units right, the height its own";
    const float y = RunnerPosition().y;
    // The offset counts from where the finger went down: 140 is 60 pixels left of 200, so the
    // runner ends 2 units left of its start, not 4 units left of where it last was.
    Input().Move(Now(), {140.0f, 320.0f});
    Frames(2);
    EXPECT_NEAR(RunnerPosition().x, x0 - 2.0f, 1e-3f);
    EXPECT_GT(RunnerPosition().y, y) << "it keeps rising";
    Input().Release(Now());
    Frames(2);
    Input().Move(Now(), {400.0f, 320.0f});
    Frames(2);
    EXPECT_NEAR(RunnerPosition().x, x0 - 2.0f, 1e-3f) << "a lifted finger steers nothing";
    EXPECT_FALSE(pc->isFollowingFinger);
    EXPECT_FALSE(pc->holding);
}

TEST_F(Runner, InZigzagModeItRunsAtFortyFiveDegreesAndATapTurnsIt) {
    ZigzagMode();
    Frames(1);
    // The first direction is read and not assumed, and the later checks are relative to it.
    const bool left = pc->movingLeft;
    const Vector3 a = RunnerPosition();
    RunningSeconds(0.5);
    const Vector3 b = RunnerPosition();
    EXPECT_NEAR(std::fabs(b.x - a.x), b.y - a.y, 0.01f) << "as far sideways as up";
    EXPECT_EQ(b.x < a.x, left);
    Tap({270.0f, 300.0f});
    EXPECT_NE(pc->movingLeft, left);
    // Measured after the tap, since the tap runs frames of its own in which the runner moves on.
    const Vector3 c = RunnerPosition();
    RunningSeconds(0.3);
    EXPECT_EQ(RunnerPosition().x < c.x, !left) << "the other way now";
    EXPECT_TRUE(pc->tailMode2->activeSelf());
    EXPECT_FALSE(pc->tailMode1->activeSelf());
}

TEST_F(Runner, IntoTheZigzagItHeadsForTheMiddleFirst) {
    for (float x : {6.0f, -6.0f}) {
        runner->transform()->SetPosition({x, RunnerPosition().y, 0.0f});
        // The direction is chosen on entering the zigzag. The second round starts in that mode
        // already, so the runner is first sent back to following the finger to make the next
        // switch a real entry.
        modes->gameMode = 1;
        modes->changeConMode();
        Frames(1);
        ZigzagMode();
        Frames(1);
        EXPECT_EQ(pc->movingLeft, x > 0.0f) << "from x " << x;
    }
}

TEST_F(Runner, ASideWallEndsTheRunInZigzagMode) {
    ZigzagMode();
    // At 5 units a second the 8 units take about 1.6 s; the limit of 180 frames leaves nearly
    // twice that.
    Frames(1);
    // About 8 units to the wall at 5 a second.
    ASSERT_GE(FramesUntil([&] { return !runner->activeSelf(); }, 60 * 3), 0);
    EXPECT_GT(std::fabs(RunnerPosition().x), 7.5f);
    EXPECT_TRUE(Shown(ui::kOverPnl));
    EXPECT_GT(gm->shakerTimer, 0.0f) << "the death shakes the view";
    ASSERT_NE(GameObject::Find("RunnerDeathEffect(Clone)"), nullptr);
    Seconds(2.1);
    EXPECT_EQ(GameObject::Find("RunnerDeathEffect(Clone)"), nullptr) << "the burst is gone after 2 s";
}

// The switcher stands 3 units to the side while the runner goes straight up, so coming level with
// it has to be enough. The same contact changes the control mode and draws the palette.
TEST_F(Runner, PassingASwitcherGivesTheRunnerTheNewModeAndTheSceneANewPalette) {
    const int palette = gm->randomColor;
    modes->gameMode = 2;  // the spawner draws the mode when it places the switcher
    Place(spawner->modeSwitcher, "ZigzagSwitcher", RunnerPosition() + Vector3(3.0f, 2.0f, 0.0f));
    ASSERT_GE(FramesUntil([&] { return modes->controlMode == 2; }, 120), 0);
    EXPECT_NE(gm->randomColor, palette);
    EXPECT_EQ(gm->prevRandColor, gm->randomColor);
    EXPECT_TRUE(runner->activeSelf()) << "a switcher does not harm";
}

TEST_F(Runner, AMineBlowsUpUnderTheRunner) {
    const Vector3 at = RunnerPosition();
    GameObject* row = Place(spawner->objectToSpawnM1T3, "MineRow", {at.x, at.y + 3.0f, 0.0f});
    ASSERT_NE(row, nullptr);
    ASSERT_GE(FramesUntil([&] { return !runner->activeSelf(); }, 120), 0);
    int exploded = 0;
    // A mine that blew up is switched off but stays a child of its row, so the inactive children
    // are the ones that exploded.
    for (engine::Transform* mine : row->transform()->children())
        if (!mine->gameObject()->activeSelf()) ++exploded;
    EXPECT_EQ(exploded, 1) << "the middle mine, not its neighbours";
    EXPECT_NE(GameObject::Find("MineBurst(Clone)"), nullptr);
    EXPECT_TRUE(Shown(ui::kOverPnl));
}

TEST_F(Runner, APlatformIsHarmless) {
    const Vector3 at = RunnerPosition();
    GameObject* platform = world.CreateGameObject("TestPlatform");
    platform->tag = "Wall3";
    platform->layer = engine::LayerMask::NameToLayer("Platforms");
    platform->transform()->SetPosition({at.x, at.y + 2.0f, 0.0f});
    platform->AddComponent<engine::BoxCollider2D>()->SetSize({3.0f, 1.0f});
    // Both waits are needed: the first proves that the runner did meet the platform, the second
    // that it came free again. Without them the run would also count as unharmed if the two had
    // never touched.
    ASSERT_GE(FramesUntil([&] { return pc->isTouchingWall; }, 120), 0);
    ASSERT_GE(FramesUntil([&] { return !pc->isTouchingWall; }, 120), 0);
    EXPECT_TRUE(runner->activeSelf());
    EXPECT_TRUE(gm->isNotPaused);
}

// The direction can change without any movement, so movingLeft is compared and not the position,
// which a pause holds still anyway.
TEST_F(Runner, WhilePausedTapsSteerNothing) {
    ZigzagMode();
    Frames(1);
    gm->pauseGameBtn();
    const bool left = pc->movingLeft;
    Tap({270.0f, 300.0f});
    EXPECT_EQ(pc->movingLeft, left);
}

}  // namespace
}  // namespace infinite_test
