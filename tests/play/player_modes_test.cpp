// One scenario per control mode, driven by injected fingers, checked after exact frames.
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "engine/render.h"
#include "player_scene_fixture.h"

namespace play_test {
namespace {

namespace ts = vantorra::content::player_test_scene;

float LocalAngle(const PlayerController* pc, size_t k) { return pc->graphics[k]->transform()->localEulerZ(); }
Vector3 LocalScale(const PlayerController* pc, size_t k) {
    return pc->graphics[k]->transform()->localScale();
}

// A solid block the test adds to the course.
GameObject* AddBlock(const char* name, Vector3 centre, Vector2 size, const char* layer, const char* tag) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(centre);
    go->layer = engine::LayerMask::NameToLayer(layer);
    go->tag = tag;
    go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
    return go;
}

// ---------------------------------------------------------------- mode 1

TEST_F(PlayerScene, Mode1FollowsTheFingerWithThePressOffsetAndTilts) {
    ASSERT_TRUE(pc->IsMode(ControlMode::FollowFinger)) << pc->controlMode;
    // The finger lands 2 units right of the lead: the lead keeps its place (no jump to the finger).
    const Vector2 down = ScreenOf({2.0f, Pos().y + 4.0f, 0.0f});
    const float fingerX = WorldOf(down).x;
    Press(down);
    Frames(1);
    ASSERT_TRUE(pc->isFollowingFinger);
    EXPECT_TRUE(pc->holding);
    EXPECT_FLOAT_EQ(pc->offset.x, 0.0f - fingerX);
    EXPECT_EQ(pc->offset.y, 0.0f);
    Frames(5);
    EXPECT_NEAR(lead->transform()->position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Pos().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Tilt(), 0.0f, 1e-6f);

    // A swipe 3 units to the right: the lead follows with the offset of the press, and keeps rising.
    const Vector2 right = ScreenOf({5.0f, Pos().y + 4.0f, 0.0f});
    MoveFinger(right);
    const float leadY = lead->transform()->position().y;
    Frames(1);
    const float leadX = WorldOf(right).x + pc->offset.x;
    EXPECT_FLOAT_EQ(lead->transform()->position().x, leadX);
    EXPECT_NEAR(leadX, 3.0f, 1e-3f);
    EXPECT_NEAR(lead->transform()->position().y, leadY + 0.1f, 1e-4f);

    // The player chases at up to 25 units/s (0.5 per frame) while the look director lags behind
    // it; the tilt (set from the previous frame's lean) turns to -0.6 rad, leaning right.
    Frames(1);
    EXPECT_NEAR(Tilt(), 0.0f, 1e-6f);
    float lastX = Pos().x;
    const int chased = FramesUntil(
        [&] {
            EXPECT_NEAR(Tilt(), -0.6f, 1e-5f);
            EXPECT_GT(Pos().x, lastX);
            EXPECT_LE(Pos().x - lastX, 0.5f + 1e-4f);
            lastX = Pos().x;
            return Pos().x == lead->transform()->position().x;
        },
        10);
    EXPECT_GE(chased, 4);
    EXPECT_EQ(Pos().y, lead->transform()->position().y);
    EXPECT_LT(director->transform()->position().x, Pos().x);

    // Once the director has caught up the tilt eases back to 0 (3 rad/s).
    Frames(60);
    EXPECT_EQ(director->transform()->position().x, Pos().x);
    EXPECT_NEAR(Tilt(), 0.0f, 1e-6f);

    // Back to the left: the tilt is +0.6 rad.
    MoveFinger(ScreenOf({-1.0f, Pos().y + 4.0f, 0.0f}));
    Frames(3);
    EXPECT_NEAR(Tilt(), 0.6f, 1e-5f);
    EXPECT_LT(Pos().x, lastX);

    // The release stops the following: finger moves no longer steer the lead.
    Release();
    Frames(1);
    EXPECT_FALSE(pc->isFollowingFinger);
    EXPECT_FALSE(pc->holding);
    const float stoppedLeadX = lead->transform()->position().x;
    MoveFinger(ScreenOf({4.0f, Pos().y, 0.0f}));
    Frames(5);
    EXPECT_EQ(lead->transform()->position().x, stoppedLeadX);
}

TEST_F(PlayerScene, Mode1EnvironmentSwitchSwapsTheGroupsInsteadOfSteering) {
    GameObject* group1 = GameObject::Find("Group1Block");
    GameObject* group2 = GameObject::Find("Group2Block");
    ASSERT_EQ(pc->group1.size(), 1u);
    ASSERT_EQ(pc->group2.size(), 1u);
    pc->controlEnvironment = true;
    pc->isGroup2 = true;
    Tap();
    EXPECT_FALSE(pc->isFollowingFinger);
    EXPECT_FALSE(group1->activeSelf());
    EXPECT_TRUE(group2->activeSelf());
    EXPECT_FALSE(pc->isGroup2);
    EXPECT_TRUE(gm->pulseScreen);
    Tap();
    EXPECT_TRUE(group1->activeSelf());
    EXPECT_FALSE(group2->activeSelf());
    EXPECT_TRUE(pc->isGroup2);
    EXPECT_TRUE(pc->controlEnvironment);
    // Without a second group the first swap turns the environment switch off.
    pc->group2.clear();
    Tap();
    EXPECT_FALSE(pc->controlEnvironment);
}

// ---------------------------------------------------------------- mode 2

TEST_F(PlayerScene, Mode2ReversesOnATapAndStopsSidewaysAtAWall) {
    SwitchTo(2.0f);
    pc->movingLeft = false;
    // The sideways speed set by a step takes effect on the next one.
    Vector3 p0 = Pos();
    Frames(1);
    EXPECT_EQ(pc->moveHoriSpeed, 5.0f);
    EXPECT_NEAR(Pos().x, p0.x, 1e-5f);
    EXPECT_FLOAT_EQ(LocalAngle(pc, 1), -45.0f);
    p0 = Pos();
    Frames(5);
    EXPECT_NEAR(Pos().x - p0.x, 0.5f, 1e-4f);
    EXPECT_NEAR(Pos().y - p0.y, 0.5f, 1e-4f);

    // A tap reverses the direction, with a screen pulse.
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->movingLeft);
    EXPECT_TRUE(gm->pulseScreen);
    EXPECT_EQ(pc->moveHoriSpeed, -5.0f);
    EXPECT_FLOAT_EQ(LocalAngle(pc, 1), 45.0f);
    Release();
    p0 = Pos();
    Frames(4);
    EXPECT_NEAR(Pos().x - p0.x, -0.4f, 1e-4f);

    // At the left wall (inner face at -6) the sideways motion stops and the graphic straightens.
    ASSERT_GT(FramesUntil([&] { return pc->moveHoriSpeed == 0.0f; }, 200), 0);
    Frames(2);
    const Vector3 atWall = Pos();
    EXPECT_GE(atWall.x, -ts::kWallInnerX + 0.5f - 1e-3f);
    EXPECT_LE(atWall.x, -ts::kWallInnerX + 0.6f + 1e-3f);
    EXPECT_FLOAT_EQ(LocalAngle(pc, 1), 0.0f);
    EXPECT_TRUE(pc->rayTopLeft || pc->rayBottomLeft);
    Frames(10);
    EXPECT_NEAR(Pos().x, atWall.x, 1e-5f);
    EXPECT_NEAR(Pos().y - atWall.y, 1.0f, 1e-3f);
    EXPECT_TRUE(player->activeSelf());

    // A tap leaves the wall again.
    Tap();
    Frames(2);
    EXPECT_FALSE(pc->movingLeft);
    EXPECT_GT(Pos().x, atWall.x + 0.1f);
}

// ---------------------------------------------------------------- mode 3

TEST_F(PlayerScene, Mode3ChangesDirectionOnlyAtTheWallItMovesTo) {
    SwitchTo(3.0f);
    pc->isMovingLeft = false;
    EXPECT_TRUE(pc->boxColl->enabled());
    EXPECT_FALSE(pc->coll->enabled());
    Frames(2);
    EXPECT_EQ(pc->moveHoriSpeed, 17.0f);
    EXPECT_EQ(LocalScale(pc, 2), Vector3(1, 1, 1));

    // A tap in mid-air is consumed by the next step without a change.
    Press({270, 480});
    Frames(1);
    EXPECT_FALSE(pc->changeDirection);
    EXPECT_FALSE(pc->isMovingLeft);
    Release();
    Frames(1);

    // At the right wall the dash stops and the wall sparks come on.
    ASSERT_GT(FramesUntil([&] { return pc->moveHoriSpeed == 0.0f; }, 60), 0);
    Frames(1);
    const Vector3 atWall = Pos();
    EXPECT_LE(atWall.x, ts::kWallInnerX - 0.45f + 1e-3f);
    EXPECT_GE(atWall.x, ts::kWallInnerX - 0.6f - 1e-3f);
    auto* sparks = pc->TailMode3->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(sparks->emission.enabled);

    // There a tap turns the dash around.
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->isMovingLeft);
    EXPECT_FALSE(pc->changeDirection);
    Release();
    Frames(3);
    EXPECT_EQ(pc->moveHoriSpeed, -17.0f);
    EXPECT_EQ(LocalScale(pc, 2), Vector3(-1, 1, 1));
    EXPECT_LT(Pos().x, atWall.x - 0.6f);
    EXPECT_FALSE(sparks->emission.enabled);
    // A tap on the way (the right wall is behind, the left one not reached) changes nothing.
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->isMovingLeft);
    Release();
    Frames(1);
}

// ---------------------------------------------------------------- mode 4

TEST_F(PlayerScene, Mode4ThrustsOnlyAtAWallOrWithBoostersAndFallsToTheGravitySide) {
    SwitchTo(4.0f);
    pc->gravityLeft = true;
    EXPECT_TRUE(pc->coll->enabled());
    Frames(1);
    EXPECT_EQ(pc->rb->gravityScale(), 4.0f);
    EXPECT_EQ(LocalScale(pc, 3), Vector3(1, -1, 1));

    // Away from walls and without boosters a press does not thrust; the player falls left.
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->holding);
    EXPECT_FALSE(pc->invert);
    const float v0 = pc->rb->velocity().x;
    Frames(5);
    EXPECT_NEAR(pc->rb->velocity().x - v0, -2.5f, 1e-3f);  // 4 × 6.25 units/s² for 0.1 s
    EXPECT_NEAR(pc->rb->velocity().y, 5.0f, 1e-4f);
    Release();

    // Resting against the left wall the player touches it; a press there thrusts to the right.
    ASSERT_GT(FramesUntil([&] { return pc->hitLeftWall; }, 100), 0);
    Frames(10);
    EXPECT_NEAR(Pos().x, -ts::kWallInnerX + 0.5f, 0.02f);
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->invert);
    const float xAtWall = Pos().x;
    Frames(10);
    EXPECT_GT(pc->rb->velocity().x, 0.0f);
    EXPECT_GT(Pos().x, xAtWall + 0.2f);
    auto* flame = pc->tailMode4->GetComponent<engine::ParticleSystem>();
    EXPECT_EQ(flame->main.startSpeed.constant(), 25.0f);
    // The release ends the thrust: gravity takes over again.
    Release();
    Frames(1);
    EXPECT_FALSE(pc->invert);
    const float v1 = pc->rb->velocity().x;
    Frames(4);
    EXPECT_NEAR(pc->rb->velocity().x - v1, -2.0f, 1e-3f);
    EXPECT_EQ(flame->main.startSpeed.constant(), 15.0f);

    // With boosters a press in mid-air thrusts, and the side tails burn.
    PlaceRig({0.0f, Pos().y, 0.0f});
    pc->rb->SetVelocity({0.0f, 5.0f});
    pc->hitLeftWall = pc->hitRightWall = false;
    pc->mode4Boosters = true;
    Frames(1);
    EXPECT_FALSE(pc->hitLeftWall);
    Press({270, 480});
    Frames(1);
    EXPECT_TRUE(pc->invert);
    EXPECT_TRUE(pc->sideTailUp->GetComponent<engine::ParticleSystem>()->emission.enabled);
    Release();
    Frames(1);
}

TEST_F(PlayerScene, Mode4FallsRightWithGravityRight) {
    SwitchTo(4.0f);
    pc->gravityLeft = false;
    Frames(1);
    EXPECT_EQ(pc->rb->gravityScale(), -4.0f);
    EXPECT_EQ(LocalScale(pc, 3), Vector3(1, 1, 1));
    const float x0 = Pos().x;
    Frames(10);
    EXPECT_GT(pc->rb->velocity().x, 4.0f);
    EXPECT_GT(Pos().x, x0 + 0.5f);
}

// ---------------------------------------------------------------- mode 5

TEST_F(PlayerScene, Mode5LandsExactlyOnTheSlingEndWithAClearPath) {
    SwitchTo(5.0f);
    pc->isSlingingLeft = false;
    Frames(2);
    EXPECT_TRUE(pc->destinationLine->enabled());
    const float x0 = Pos().x;
    // The press grows the sling by one step, and every physics step held by one more.
    Press({270, 480});
    Frames(1);
    EXPECT_FLOAT_EQ(pc->length, 2 * vantorra::content::player_values::kLengthIncreaseSpeed);
    Frames(10);
    const float length = pc->length;
    EXPECT_FLOAT_EQ(length, 12 * vantorra::content::player_values::kLengthIncreaseSpeed);
    EXPECT_FLOAT_EQ(pc->endDestination->transform()->localPosition().x, length);
    EXPECT_NEAR(Pos().x, x0, 1e-5f);  // rising straight while aiming
    EXPECT_FLOAT_EQ(pc->destinationLine->GetPosition(1).x, pc->endDestination->transform()->position().x);

    const Vector3 before = Pos();
    Release();
    Frames(1);
    EXPECT_FLOAT_EQ(Pos().x, before.x + length);
    EXPECT_NEAR(Pos().y, before.y + 0.1f, 1e-4f);
    EXPECT_EQ(pc->length, 0.0f);
    EXPECT_TRUE(pc->isSlingingLeft);
    EXPECT_FALSE(pc->releasePlayer);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_NE(GameObject::Find("SlingEffect(Clone)"), nullptr);
    Frames(1);
    EXPECT_EQ(pc->endDestination->transform()->localPosition().x, 0.0f);

    // The next sling goes left.
    Press({270, 480});
    Frames(4);
    EXPECT_LT(pc->length, 0.0f);
    const Vector3 before2 = Pos();
    const float length2 = pc->length;
    Release();
    Frames(1);
    EXPECT_FLOAT_EQ(Pos().x, before2.x + length2);
    EXPECT_FALSE(pc->isSlingingLeft);
}

struct SlingObstacle {
    const char* name;
    bool killerBlock;  // a killer block in the way; otherwise the right wall
    float deathX;      // where the player dies
};

class Mode5Obstacles : public PlayerScene, public ::testing::WithParamInterface<SlingObstacle> {};

TEST_P(Mode5Obstacles, ReleasingIntoAnObstacleDiesAtIt) {
    const SlingObstacle& c = GetParam();
    if (c.killerBlock)
        AddBlock("Spikes", {3.0f, 10.0f, 0.0f}, {1.0f, 20.0f}, "PlayerKillers", "PlayerKiller");
    SwitchTo(5.0f);
    pc->isSlingingLeft = false;
    Frames(2);
    Press({270, 480});
    ASSERT_GT(FramesUntil([&] { return static_cast<bool>(pc->slingLineRay); }, 40), 0);
    Frames(2);
    Release();
    Frames(1);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_NEAR(Pos().x, c.deathX, 1e-4f);
    EXPECT_EQ(pc->length, 0.0f);
    EXPECT_TRUE(pc->isSlingingLeft);
    EXPECT_NE(GameObject::Find("PlayerDeathEffect(Clone)"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sling, Mode5Obstacles,
                         ::testing::Values(SlingObstacle{"KillerBlockCentre", true, 3.0f},
                                           SlingObstacle{"WallFace", false, ts::kWallInnerX}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- mode 6

// Enters mode 6 the way a switcher does: the first step hops toward the given side.
void EnterMode6(PlayerController* pc, bool left) {
    pc->isLineHopingLeft = left;
    pc->WhatToSetActive();
    pc->autoLineHop = true;
    pc->controlMode = 6.0f;
    pc->WhatToSetActive();
}

TEST_F(PlayerScene, Mode6HopsToTheNextLineObject) {
    PlaceRig({ts::kLineX[1], 110.0f, 0.0f});
    EnterMode6(pc, true);
    Frames(1);
    // The automatic hop lands on the facing edge of the line to the left.
    EXPECT_NEAR(Pos().x, ts::kLineX[0] + ts::kLineHalfWidth, 1e-4f);
    EXPECT_FALSE(pc->autoLineHop);
    EXPECT_FALSE(pc->isLineHopingLeft);
    EXPECT_EQ(LocalScale(pc, 5), Vector3(-1, -1, -1));
    EXPECT_EQ(pc->coll->radius(), vantorra::content::player_values::kMode6Radius);
    EXPECT_TRUE(pc->graphics[5]->activeSelf());

    // A tap hops back to the right, onto the middle line.
    const float y = Pos().y;
    Tap();
    EXPECT_NEAR(Pos().x, ts::kLineX[1] - ts::kLineHalfWidth, 1e-4f);
    EXPECT_TRUE(pc->isLineHopingLeft);
    EXPECT_EQ(LocalScale(pc, 5), Vector3(1, 1, 1));
    EXPECT_GT(Pos().y, y);
    // Then on to the right line, and from there into the right wall: a death at its face.
    pc->isLineHopingLeft = false;
    Tap();
    EXPECT_NEAR(Pos().x, ts::kLineX[2] - ts::kLineHalfWidth, 1e-4f);
    EXPECT_TRUE(player->activeSelf());
    pc->isLineHopingLeft = false;
    Press({270, 480});
    Frames(2);
    EXPECT_FALSE(player->activeSelf());
    // Put on the wall's face; the frame it waits before dying lets the wall push it out a little.
    EXPECT_LE(Pos().x, ts::kWallInnerX);
    EXPECT_GE(Pos().x, ts::kWallInnerX - vantorra::content::player_values::kMode6Radius - 0.05f);
    EXPECT_TRUE(gm->isGameOver);
}

struct HopFailure {
    const char* name;
    bool automatic;
    int framesToDeath;
};

class Mode6Failures : public PlayerScene, public ::testing::WithParamInterface<HopFailure> {};

TEST_P(Mode6Failures, NoLineWithin30UnitsKills) {
    const HopFailure& c = GetParam();
    PlaceRig({0.0f, 500.0f, 0.0f});  // above the walls: nothing within reach
    if (c.automatic) {
        EnterMode6(pc, true);
    } else {
        pc->isLineHopingLeft = true;
        SwitchTo(6.0f);
        Frames(1);
        Press({270, 480});
    }
    int frames = 0;
    while (player->activeSelf() && frames < 5) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, c.framesToDeath);
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_FALSE(pc->lineHopRay);
}

INSTANTIATE_TEST_SUITE_P(Hops, Mode6Failures,
                         ::testing::Values(HopFailure{"Automatic", true, 1}, HopFailure{"Tap", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace play_test
