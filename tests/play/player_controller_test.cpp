// The player controller beyond the single modes: rays, teleports, the screen wrap, the stored look,
// taps during pause and practice, fitting to the mode, and the death paths.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles.h"
#include "engine/render.h"
#include "levels/trigger_settings.h"
#include "player_scene_fixture.h"

namespace play_test {
namespace {

namespace ts = vantorra::content::player_test_scene;
using engine::RigidbodyConstraints2D;

// ---------------------------------------------------------------- front ray

TEST_F(PlayerScene, FrontRayKillsBeforeThePlatformIsTouched) {
    SwitchTo(5.0f);  // rises straight; platforms are walls here, not killers on contact
    // The rig starts 3 below the ceiling's centre, so the player's centre is 2.5 below the bottom
    // face and neither the ray nor the body reaches it yet.
    PlaceRig({ts::kCeiling.x, ts::kCeiling.y - 3.0f, 0.0f});
    const float bottomFace = ts::kCeiling.y - 0.5f;
    const int frames = FramesUntil([&] { return !player->activeSelf(); }, 60);
    ASSERT_GT(frames, 0);
    // The ray (0.6 long) saw the platform before the player (radius 0.5) touched it.
    EXPECT_GE(Pos().y, bottomFace - vantorra::content::player_values::kRaysLengths - 1e-3f);
    // At death the centre must lie in the narrow band between 0.6 and 0.5 below the face: the ray
    // already reaches the platform from there and the circle does not. A kill by touch would fail
    // this upper bound. The 1e-3 on the lower bound absorbs float rounding.
    EXPECT_LT(Pos().y, bottomFace - vantorra::content::player_values::kPlayerRadius);
    EXPECT_TRUE(pc->rayFront);
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_GT(gm->shakerTimer, 0.0f);
    EXPECT_TRUE(gm->killBloom);
    EXPECT_NE(GameObject::Find("PlayerDeathEffect(Clone)"), nullptr);
}

// ---------------------------------------------------------------- teleport

struct TeleportCase {
    const char* name;
    float mode;
    Vector3 start;
};

class Teleports : public PlayerScene, public ::testing::WithParamInterface<TeleportCase> {};

TEST_P(Teleports, HidesThePlayerKeepsItRisingAndEndsAtTheExitHeight) {
    const TeleportCase& c = GetParam();
    if (c.mode != 1.0f) SwitchTo(c.mode);
    // Needed by the mode 2 case: it starts 0.4 right of and 1 below the portal and climbs
    // diagonally to the left into it.
    pc->movingLeft = true;
    PlaceRig(c.start);
    ASSERT_GT(FramesUntil([&] { return pc->teleporting; }, 60), 0);
    EXPECT_EQ(pc->portal.get(), GameObject::Find("StartPortal"));
    EXPECT_EQ(Pos().x, ts::kPortalEnd.x);
    EXPECT_FALSE(pc->coll->enabled());
    EXPECT_FALSE(pc->boxColl->enabled());
    EXPECT_FALSE(pc->edgeColl->enabled());
    EXPECT_FALSE(player->GetComponent<engine::SpriteRenderer>()->enabled());
    for (const auto& g : pc->graphics) EXPECT_FALSE(g->activeSelf());
    EXPECT_TRUE(gm->pulseScreen);
    EXPECT_NE(GameObject::Find("TeleportEffect(Clone)"), nullptr);

    // It rises straight at the exit's x until it reaches the exit's height.
    float lastY = Pos().y;
    // The condition also checks each frame on the way: x fixed, y strictly rising and still below
    // the exit, graphics hidden. lastY is captured by reference and updated after the checks, so
    // each frame compares with the one before.
    const int frames = FramesUntil(
        [&] {
            if (pc->teleporting) {
                EXPECT_EQ(Pos().x, ts::kPortalEnd.x);
                EXPECT_GT(Pos().y, lastY);
                EXPECT_LT(Pos().y, ts::kPortalEnd.y);
                for (const auto& g : pc->graphics) EXPECT_FALSE(g->activeSelf());
            }
            lastY = Pos().y;
            return !pc->teleporting;
        },
        200);
    ASSERT_GT(frames, 0);
    // Ended in the first frame at the exit's height (in mode 1 the player then catches up with the
    // lead's rise of that frame).
    EXPECT_GE(Pos().y, ts::kPortalEnd.y);
    // The overshoot past the exit is held to about one frame's rise, 0.1 with 0.01 to spare, and
    // to two frames' rise in mode 1.
    EXPECT_LT(Pos().y, ts::kPortalEnd.y + (c.mode == 1.0f ? 0.21f : 0.11f));
    EXPECT_EQ(Pos().x, ts::kPortalEnd.x);
    EXPECT_TRUE(player->GetComponent<engine::SpriteRenderer>()->enabled());
    // The end of a teleport refits the colliders to the mode instead of switching all of them on:
    // mode 2 gets its edge collider, modes 1 and 5 the circle.
    EXPECT_EQ(pc->coll->enabled(), c.mode != 2.0f);
    EXPECT_EQ(pc->edgeColl->enabled(), c.mode == 2.0f);
    // The graphics are checked a frame later than the sprite and the colliders. Graphic k belongs
    // to mode k + 1, so mode 5 shows index 4 and hides the rest.
    Frames(1);
    const auto shown = static_cast<size_t>(c.mode) - 1;
    for (size_t k = 0; k < pc->graphics.size(); ++k)
        EXPECT_EQ(pc->graphics[k]->activeSelf(), k == shown) << k;
    EXPECT_TRUE(player->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Portal, Teleports,
    ::testing::Values(TeleportCase{"Mode1", 1.0f, {ts::kPortalStart.x, ts::kPortalStart.y - 2.0f, 0.0f}},
                      TeleportCase{
                          "Mode2", 2.0f, {ts::kPortalStart.x + 0.4f, ts::kPortalStart.y - 1.0f, 0.0f}},
                      TeleportCase{"Mode5", 5.0f, {ts::kPortalStart.x, ts::kPortalStart.y - 2.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses mode 5, where the front ray test shows that a platform ahead kills, so survival here has to
// come from the teleport suspending that death.
TEST_F(PlayerScene, NoFrontRayDeathWhileTeleporting) {
    SwitchTo(5.0f);
    // A platform on the way up between the portal and its exit.
    GameObject* block = GameObject::Create("Block");
    block->layer = engine::LayerMask::NameToLayer("Platforms");
    block->transform()->SetPosition({ts::kPortalEnd.x, ts::kPortalStart.y + 5.0f, 0.0f});
    block->AddComponent<engine::BoxCollider2D>()->SetSize({2.0f, 1.0f});
    PlaceRig({ts::kPortalStart.x, ts::kPortalStart.y - 2.0f, 0.0f});
    ASSERT_GT(FramesUntil([&] { return pc->teleporting; }, 60), 0);
    ASSERT_GT(FramesUntil([&] { return !pc->teleporting; }, 200), 0);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_FALSE(gm->isGameOver);
}

TEST_F(PlayerScene, CancelTeleportingRestoresThePlayerAtOnce) {
    SwitchTo(2.0f);
    // TeleportPlayer is called without a portal contact here, so the portal it takes the exit from
    // has to be set by hand first.
    pc->portal = GameObject::Find("StartPortal");
    pc->TeleportPlayer();
    EXPECT_TRUE(pc->teleporting);
    EXPECT_EQ(Pos().x, ts::kPortalEnd.x);
    pc->CancelTeleporting();
    EXPECT_FALSE(pc->teleporting);
    EXPECT_TRUE(pc->edgeColl->enabled());
    EXPECT_TRUE(player->GetComponent<engine::SpriteRenderer>()->enabled());
    // The lead has to end at the player's place too, because in mode 1 the player follows it and
    // would be drawn away by a lead left elsewhere.
    EXPECT_EQ(lead->transform()->position(), Pos());
}

// ---------------------------------------------------------------- screen wrap

TEST_F(PlayerScene, WrapMovesThePlayerAcrossOnlyWhenBothSidesAreBeyondALine) {
    SwitchTo(2.0f);
    pc->movingLeft = false;
    PlaceRig({8.0f, 450.0f, 0.0f});  // above the walls
    // A type 2 camera freeze: the camera holds still and the wrap is on.
    gm->FreezeCamType2();
    // FreezeCamType2 works as a toggle: this first call starts the freeze and the second one, at
    // the end of the test, lifts it.
    ASSERT_TRUE(pc->TeleportEnabled);
    Frames(2);
    GameObject* lineLeft = pc->LineLeft.get();
    GameObject* lineRight = pc->LineRight.get();
    ASSERT_TRUE(lineLeft->activeSelf());
    ASSERT_TRUE(lineRight->activeSelf());
    // The camera holds still during the freeze, so both lines can be worked out once here and stay
    // valid for the whole loop.
    const float camX = gm->virtualCamera->transform()->position().x;
    const float leftX = camX - vantorra::content::player_values::kTeleportingLinesOffset;
    const float rightX = camX + vantorra::content::player_values::kTeleportingLinesOffset;
    EXPECT_FLOAT_EQ(lineLeft->transform()->position().x, leftX);
    EXPECT_FLOAT_EQ(lineRight->transform()->position().x, rightX);
    engine::TrailRenderer* trail = pc->tail2Rendere.get();
    ASSERT_NE(trail, nullptr);

    bool sawHalfAcross = false;
    float xBefore = Pos().x;
    const int frames = FramesUntil(
        [&] {
            const float x = Pos().x;
            // The player moves right, so a step of more than 1 to the left in one frame can only
            // be the wrap.
            const bool wrapped = x < xBefore - 1.0f;
            if (!wrapped) {
                // Only the right side beyond the line: no move yet, the trail is off.
                if (x + 0.5f > rightX) {
                    sawHalfAcross = true;
                    EXPECT_EQ(trail->time, 0.0f);
                }
                EXPECT_LE(x - 0.5f, rightX + 0.1f);
            }
            if (wrapped) {
                // The frame first moves the player 0.1 to the right and the wrap then takes it
                // back by exactly the gap between the lines, so the distance its left side had
                // gone beyond the right line is kept beyond the left one.
                EXPECT_NEAR(x, xBefore + 0.1f - (rightX - leftX), 1e-3f);
            }
            xBefore = x;
            return wrapped;
        },
        200);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(sawHalfAcross);
    // The left side came out just right of the left line; the trail returns after enableTailSpeed.
    EXPECT_GT(Pos().x - 0.5f, leftX - 1e-3f);
    // A time of 0 leaves no trail, so no streak is drawn across the screen. It is still 0 after 2
    // frames and back to Tail2Time after 12.
    EXPECT_EQ(trail->time, 0.0f);
    Frames(2);
    EXPECT_EQ(trail->time, 0.0f);
    Frames(10);
    EXPECT_EQ(trail->time, pc->Tail2Time);

    // With the wrap off the lines hide and nothing moves across.
    gm->FreezeCamType2();
    ASSERT_FALSE(pc->TeleportEnabled);
    Frames(1);
    EXPECT_FALSE(lineLeft->activeSelf());
    EXPECT_FALSE(lineRight->activeSelf());
}

TEST_F(PlayerScene, EdgeGradientsStayBesideTheCamera) {
    Frames(30);
    const Vector3 cam = gm->virtualCamera->transform()->position();
    const float offset = vantorra::content::player_values::kGradientImgsOffset;
    EXPECT_TRUE(pc->GradientLeft->activeSelf());
    EXPECT_FLOAT_EQ(pc->GradientLeft->transform()->position().x, cam.x - offset);
    EXPECT_FLOAT_EQ(pc->GradientRight->transform()->position().x, cam.x + offset);
    EXPECT_GT(pc->GradientLeft->transform()->position().y, 0.0f);
}

TEST_F(PlayerScene, TileLightSitsOnThePlayersCell) {
    // Cell 2 covers x 1.5 to 2.5 and so holds 2.3. y has no such shift: 7.8 lies in cell 7, and
    // the check floors the height after the frame because the player rises during it.
    PlaceRig({2.3f, 7.8f, 0.0f});
    Frames(1);
    // The position tracker's cells are centred on whole x (its grid is moved half a cell left).
    EXPECT_EQ(pc->PlayerGridPos.x, 2);
    EXPECT_EQ(pc->PlayerGridPos.y, static_cast<int>(std::floor(Pos().y)));
    EXPECT_EQ(pc->TileLight->transform()->position(), Vector3(static_cast<float>(pc->PlayerGridPos.x),
                                                              static_cast<float>(pc->PlayerGridPos.y), 0.0f));
}

// ---------------------------------------------------------------- stored look

TEST_F(PlayerScene, StoredColourTintsEveryGraphicButTheLastAndStylesTheTrails) {
    namespace keys = vantorra::keys;
    // The stored values are applied when the scene loads, so they are written before Load builds
    // it again.
    keys::Set(keys::PlayerRed, 0.2f);
    keys::Set(keys::PlayerGreen, 0.4f);
    keys::Set(keys::PlayerBlue, 0.6f);
    keys::TrailSettings second{0.7f, 0.3f, 2.5f, 60.0f, 0.1f, 0.9f, 0.9f, 0.8f, 0.7f, 0.1f, 0.2f, 0.3f};
    keys::Write(keys::trail2, second);
    Load();
    const engine::Color colour{0.2f, 0.4f, 0.6f, 1.0f};
    ASSERT_EQ(pc->graphics.size(), 6u);
    for (size_t k = 0; k + 1 < pc->graphics.size(); ++k)
        EXPECT_EQ(pc->graphics[k]->GetComponent<engine::SpriteRenderer>()->color, colour) << k;
    EXPECT_EQ(pc->graphics[5]->GetComponent<engine::SpriteRenderer>()->color, vantorra::content::kMode6Color);
    // The child graphic copies its parent's colour every frame.
    EXPECT_EQ(pc->childGraphicSprite->color, colour);

    const engine::ParticleSystem& first = *pc->particleSystem1;
    const keys::TrailSettings firstRun = keys::kFirstRunTrail1;
    EXPECT_EQ(first.main.startLifetime.constantMin, firstRun.lifetime1);
    EXPECT_EQ(first.main.startLifetime.constantMax, firstRun.lifetime2);
    EXPECT_EQ(first.emission.rateOverTime.constant(), firstRun.particleCount);
    const engine::ParticleSystem& ps = *pc->particleSystem2;
    EXPECT_EQ(ps.main.startLifetime.mode, engine::MinMaxCurve::Mode::TwoConstants);
    // The lifetimes 0.7 and 0.3 come back as constantMin and constantMax in that order, so they
    // are passed on unsorted.
    EXPECT_EQ(ps.main.startLifetime.constantMin, 0.7f);
    EXPECT_EQ(ps.main.startLifetime.constantMax, 0.3f);
    EXPECT_EQ(ps.main.startSpeed.constant(), 2.5f);
    EXPECT_EQ(ps.emission.rateOverTime.constant(), 60.0f);
    EXPECT_EQ(ps.main.startSize.constantMin, 0.1f);
    EXPECT_EQ(ps.main.startSize.constantMax, 0.9f);
    EXPECT_EQ(ps.main.startColor.colorMin, (engine::Color{0.1f, 0.2f, 0.3f, 1.0f}));  // secondary first
    EXPECT_EQ(ps.main.startColor.colorMax, (engine::Color{0.9f, 0.8f, 0.7f, 1.0f}));
}

// ---------------------------------------------------------------- taps, pause and practice

TEST_F(PlayerScene, TapWhilePausedCountsForCheckpointsAndUnfreezesTimeButDoesNotSteer) {
    SwitchTo(2.0f);
    pc->movingLeft = false;
    Frames(1);
    gm->practiceMode = true;
    gm->isNotPaused = false;
    ASSERT_EQ(gm->checkPointClicks, 0);
    // With n = 2 taps place a checkpoint at the first tap and then at every third.
    const std::vector<size_t> expected = {1, 1, 1, 2, 2, 2, 3};
    // Taps 1, 4 and 7 place one, which gives the counts 1, 1, 1, 2, 2, 2, 3. The steering, holding
    // and pulse checks repeat each time because a paused tap must not reach the mode.
    for (size_t tap = 0; tap < expected.size(); ++tap) {
        Tap();
        EXPECT_EQ(gm->checkPoints.size(), expected[tap]) << "tap " << tap + 1;
        EXPECT_FALSE(pc->movingLeft);
        EXPECT_FALSE(pc->holding);
        EXPECT_FALSE(gm->pulseScreen);
    }

    // Time frozen by a practice death comes back with the next tap, still without a mode action.
    gm->FreezeTime();
    ASSERT_TRUE(gm->timeFrozen);
    ASSERT_EQ(engine::Time::timeScale, 0.0f);
    const Vector3 frozenAt = Pos();
    Frames(5);
    EXPECT_EQ(Pos(), frozenAt);
    Tap();
    EXPECT_FALSE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 0.0f) << "the run is still paused: time runs once the pause ends";
    EXPECT_FALSE(pc->movingLeft);

    // Running again, the same tap steers.
    gm->pauseGameBtn();
    // isNotPaused was false, so the button ends the pause here and timeScale returns to 1; with
    // neither freeze nor pause left, the next tap reaches the mode again.
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    Tap();
    EXPECT_TRUE(pc->movingLeft);
}

TEST_F(PlayerScene, PracticeDeathRespawnsAtTheCheckpointWithTimeFrozenUntilTheNextTap) {
    gm->practiceMode = true;
    Frames(10);
    gm->SpawnCheckpoint();
    const Vector3 checkpoint = gm->checkPoints.back()->transform()->position();
    // The player climbs away from the checkpoint before dying, so being back at its position shows
    // a real respawn.
    Frames(20);
    // Two killers at once: the second death must not unfreeze time again.
    pc->Die();
    pc->Die();
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(Pos(), checkpoint);
    EXPECT_TRUE(gm->timeFrozen);
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    EXPECT_EQ(GameObject::Find("PlayerDeathEffect(Clone)"), nullptr);
    Tap();
    EXPECT_FALSE(gm->timeFrozen);
    Frames(5);
    EXPECT_GT(Pos().y, checkpoint.y);
}

// At 0.02 s a frame, 249 frames are 4.98 s, 251 are 5.02 s and 506 are 10.12 s, so the three
// checks fall just before the first five-second mark, just after it and just after the second.
TEST_F(PlayerScene, AutomaticCheckpointsEveryFiveSecondsInMode1) {
    gm->practiceMode = true;
    Frames(249);  // 4.98 s after the first frame
    EXPECT_EQ(gm->checkPoints.size(), 0u);
    Frames(2);
    EXPECT_EQ(gm->checkPoints.size(), 1u);
    Frames(255);
    EXPECT_EQ(gm->checkPoints.size(), 2u);
}

TEST_F(PlayerScene, TestPlayDeathOnlyReturnsToMode1) {
    gm->isTestPlay = true;
    SwitchTo(3.0f);
    pc->Die();
    EXPECT_TRUE(pc->IsMode(ControlMode::FollowFinger)) << pc->controlMode;
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(GameObject::Find("PlayerDeathEffect(Clone)"), nullptr);
}

TEST_F(PlayerScene, DeathEndsCameraFreezesAndADeadPlayerHearsNoTaps) {
    gm->FreezeCamType1();
    ASSERT_TRUE(pc->TeleportEnabled);
    ASSERT_TRUE(gm->camFrozenType1);
    SwitchTo(2.0f);
    pc->Die();
    EXPECT_FALSE(gm->camFrozenType1);
    EXPECT_FALSE(pc->TeleportEnabled);
    EXPECT_FALSE(player->activeSelf());
    const bool before = pc->movingLeft;
    Tap();
    EXPECT_EQ(pc->movingLeft, before);
    EXPECT_FALSE(pc->holding);
}

TEST_F(PlayerScene, DeathEndsAType2FreezeAndDropsItsTargetButLeavesTheTargetObject) {
    // The input z of 7 shows that the target's z does not come from the freezer but is 0; its
    // height is 4 + 10 = 14.
    gm->PassCamFreezer2({3.0f, 4.0f, 7.0f});
    ASSERT_TRUE(gm->camFrozenType2);
    ASSERT_TRUE(pc->TeleportEnabled);
    ASSERT_NE(gm->thingForX.get(), nullptr);
    EXPECT_EQ(gm->thingForX->position(), Vector3(3.0f, 14.0f, 0.0f)) << "10 units above the freezer, z 0";
    pc->Die();
    EXPECT_FALSE(gm->camFrozenType2);
    EXPECT_FALSE(gm->camFrozenType1);
    EXPECT_EQ(gm->thingForX.get(), nullptr);
    EXPECT_FALSE(pc->TeleportEnabled);
    EXPECT_NE(GameObject::Find("CamFreezeTarget"), nullptr);
}

TEST_F(PlayerScene, ReflectionWaitsForAModeThatCanReverse) {
    // reflect is a pending request: mode 1 leaves it set, and mode 3 uses it up in one frame by
    // flipping isMovingLeft. That field is mode 3's direction, not to be confused with the
    // movingLeft that mode 2 steers by.
    pc->reflect = true;
    Frames(3);
    EXPECT_TRUE(pc->reflect);  // mode 1 keeps it
    SwitchTo(3.0f);
    pc->isMovingLeft = false;
    Frames(1);
    EXPECT_FALSE(pc->reflect);
    EXPECT_TRUE(pc->isMovingLeft);
}

// ---------------------------------------------------------------- fitting to the mode

struct Fit {
    float mode;
    RigidbodyConstraints2D constraints;
    // Exactly one of the three is on in each row: the circle in modes 1, 4, 5 and 6, the box in 3
    // and the edge in 2.
    bool circle, box, edge;
    bool tails[5];  // tailMode1, tailMode2, TailMode3, tailMode4, tailMode5
};

class FitToMode : public PlayerScene, public ::testing::WithParamInterface<Fit> {};

TEST_P(FitToMode, BodyCollidersAndTails) {
    const Fit& f = GetParam();
    // These leftovers are set before the switch to show what each mode clears: the boosters and
    // the gravity survive only into mode 4, while the speed of 3 survives into modes 1 to 3 and is
    // reset to 0 by modes 4 to 6.
    pc->mode4Boosters = true;
    pc->moveHoriSpeed = 3.0f;
    pc->rb->SetGravityScale(-4.0f);
    pc->tailMode5->SetActive(true);  // mode 6 leaves it as it was
    SwitchTo(f.mode);
    EXPECT_EQ(pc->rb->constraints(), f.constraints);
    EXPECT_EQ(pc->rb->gravityScale(), f.mode == 4.0f ? -4.0f : 0.0f);
    EXPECT_EQ(pc->coll->enabled(), f.circle);
    EXPECT_EQ(pc->boxColl->enabled(), f.box);
    EXPECT_EQ(pc->edgeColl->enabled(), f.edge);
    GameObject* tails[5] = {pc->tailMode1.get(), pc->tailMode2.get(), pc->TailMode3.get(),
                            pc->tailMode4.get(), pc->tailMode5.get()};
    // Mode 6's row expects the fifth tail on only because the test turned it on beforehand; modes
    // 1 to 4 have to turn it off.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tails[i]->activeSelf(), f.tails[i]) << "tail " << i + 1;
    EXPECT_EQ(pc->mode4Boosters, f.mode == 4.0f);
    EXPECT_EQ(pc->moveHoriSpeed, f.mode >= 4.0f ? 0.0f : 3.0f);
}

constexpr auto kFreeze = RigidbodyConstraints2D::FreezeRotation;
INSTANTIATE_TEST_SUITE_P(
    Modes, FitToMode,
    ::testing::Values(
        Fit{1, RigidbodyConstraints2D::FreezeAll, true, false, false, {true, false, false, false, false}},
        Fit{2, kFreeze, false, false, true, {false, true, false, false, false}},
        Fit{3, kFreeze, false, true, false, {false, false, true, false, false}},
        Fit{4, kFreeze, true, false, false, {false, false, false, true, false}},
        Fit{5, kFreeze, true, false, false, {false, false, false, false, true}},
        Fit{6, kFreeze, true, false, false, {false, false, false, false, true}}),
    [](const auto& info) { return "Mode" + std::to_string(static_cast<int>(info.param.mode)); });

TEST(ControlModeTest, IsModeMatchesExactlyTheModesNumber) {
    struct Case {
        float value;
        int mode;  // the one mode it is, 0 for none
    };
    // controlMode is a float and the match has to be exact: truncating would take 1.0001 for mode
    // 1 and rounding would take 5.999 for mode 6.
    const Case cases[] = {{1.0f, 1}, {2.0f, 2}, {3.0f, 3}, {4.0f, 4},  {5.0f, 5},   {6.0f, 6},
                          {0.0f, 0}, {7.0f, 0}, {2.5f, 0}, {-1.0f, 0}, {5.999f, 0}, {1.0001f, 0}};
    PlayerController pc;
    for (const Case& c : cases) {
        pc.controlMode = c.value;
        for (int mode = 1; mode <= 6; ++mode)
            EXPECT_EQ(pc.IsMode(static_cast<ControlMode>(mode)), mode == c.mode)
                << "controlMode " << c.value << " tested as mode " << mode;
    }
}

TEST_F(PlayerScene, AModeOutsideOneToSixChangesNothing) {
    SwitchTo(3.0f);
    // With 7 there is no mode to fit to, so WhatToSetActive must leave mode 3's box collider and
    // tail as they were.
    pc->controlMode = 7.0f;
    pc->WhatToSetActive();
    EXPECT_TRUE(pc->boxColl->enabled());
    EXPECT_TRUE(pc->TailMode3->activeSelf());
}

// ---------------------------------------------------------------- ray budget

TEST_F(PlayerScene, AtMostTenRaysPerStep) {
    const int expected[6] = {5, 9, 9, 9, 6, 5};  // mode 5 while holding (the sling ray)
    for (int mode = 1; mode <= 6; ++mode) {
        PlaceRig({0.0f, 10.0f, 0.0f});
        SwitchTo(static_cast<float>(mode));
        // Mode 5 casts its sling ray only while holding, which brings it to 6. holding is cleared
        // after the step so that it does not carry into the mode 6 pass.
        if (mode == 5) pc->holding = true;
        Frames(1);
        EXPECT_EQ(pc->raysCastLastStep(), expected[mode - 1]) << "mode " << mode;
        pc->holding = false;
    }
    // Mode 6 with both an automatic and a tap hop in one step: still within the budget.
    PlaceRig({ts::kLineX[1], 110.0f, 0.0f});
    pc->autoLineHop = pc->switchLine = true;
    // The automatic hop takes its start and direction from these two fields, so they are filled
    // from the rig's new position before the step.
    pc->lineHopOrigin = Pos().xy();
    pc->lineHopDirection = {1.0f, 0.0f};
    Frames(1);
    EXPECT_LE(pc->raysCastLastStep(), 10);
}

}  // namespace
}  // namespace play_test
