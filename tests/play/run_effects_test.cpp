// The camera and screen effects of a level run, frame by frame in the real scene; and the
// stand-alone orbit, ObjectPool and ScreenShake components.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "levels/trigger_settings.h"
#include "play/in_game_manager.h"
#include "play/player_controller.h"
#include "play/scene_effects.h"
#include "run_scene_fixture.h"
#include "shell/canvas_preserver.h"

namespace run_test {
namespace {

using engine::GameObject;
using engine::Vector3;

// Drives the effects of a running level a counted number of frames at a time and compares camera,
// bloom and colour values with figures worked out by hand. A frame lasts 0.02 s, so 50 frames make
// one second. RunEffects tests call the run controller directly and read the result from the
// components it writes to, in a level whose end at 400 lies well beyond these short runs.
// PortalCleanUp and SceneEffects build their few objects by hand, because the components there
// have to work without a run controller.
class RunEffects : public RunScene {
   protected:
    void SetUp() override {
        const vantorra::LevelData level = MakeLevel("Effects", 400.0f);
        WriteLevel(level);
        Play(level);
    }
    float Amplitude() const { return gm->virtualCamera->amplitudeGain; }
    float Bloom() const { return gm->volume->bloom.intensity; }
    // The angle can come back negative: a quarter turn backwards reads as -90, not 270.
    float SecondCameraTurn() const { return gm->secondCam->transform()->localEulerZ(); }
};

// The strength falls evenly from 2 to 0 over one second, so after 25 frames (0.5 s) it is 1. The
// 40 paused frames would take a decay on unscaled time to 1.3 s, past its end, which is why the
// unchanged value of 1 proves the point.
TEST_F(RunEffects, AShakeDiesOutLinearlyAndWaitsOutAPause) {
    gm->ShakeCamera(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(Amplitude(), 2.0f);
    Frames(25);  // half the time
    EXPECT_NEAR(Amplitude(), 1.0f, 1e-3f);
    gm->pauseGameBtn();
    Frames(40);
    EXPECT_NEAR(Amplitude(), 1.0f, 1e-3f) << "scaled time: the decay waits while paused";
    gm->pauseGameBtn();
    Frames(25);
    // Fifty unpaused frames add up to the full second, but summed frame times can be off by a
    // rounding error, hence the tolerance. The five frames after it run past the end, where the
    // strength has to be exactly 0.
    EXPECT_NEAR(Amplitude(), 0.0f, 1e-3f);
    Frames(5);
    EXPECT_FLOAT_EQ(Amplitude(), 0.0f);
}

TEST_F(RunEffects, NoShakeInPracticeOrTestPlay) {
    // One flag is raised at a time and lowered again, so each has to block the shake by itself.
    for (bool* flag : {&gm->practiceMode, &gm->isTestPlay}) {
        *flag = true;
        gm->ShakeCamera(2.0f, 1.0f);
        EXPECT_FLOAT_EQ(Amplitude(), 0.0f);
        *flag = false;
    }
}

TEST_F(RunEffects, RotationTurnsTheSecondCameraTheShortWayAndEnds) {
    gm->ChangeRotation(270.0f, 0.5f);  // the short way to 270 is a quarter turn backwards
    // From 0 the short way is -90 degrees, and a tenth of that is -9. Turning the long way would
    // give +27.
    Frames(1);
    EXPECT_NEAR(SecondCameraTurn(), -9.0f, 0.01f) << "a tenth of the way per frame at rate 0.5";
    // The wait has a limit of 2000 frames; a rotation that does not finish fails here instead of
    // hanging the test.
    ASSERT_GE(FramesUntil([&] { return !gm->changeRotation; }, 2000), 0);
    // Adding 360 before the remainder maps -90 to 270, so the check holds whether or not the angle
    // was normalised.
    EXPECT_NEAR(std::fmod(SecondCameraTurn() + 360.0f, 360.0f), 270.0f, 0.05f);
    // The progress value has to be back at 0, or the next rotation would start part of the way
    // through.
    EXPECT_FLOAT_EQ(gm->rotateT, 0.0f);
}

// Each request has to clear the other's flag. With both set, two movements would pull the lens
// size in opposite directions in the same frame.
TEST_F(RunEffects, ZoomAndReturnToDefaultCancelEachOther) {
    gm->ReturnDefaultZoom();
    gm->ChangeZoom(30.0f, 0.2f);
    EXPECT_FALSE(gm->backToDefaultZoom);
    Frames(10);
    // The size reached after ten frames is the reference for the way back: a single frame of the
    // return must already bring it lower.
    const float zoomed = LensSize();
    EXPECT_GT(zoomed, 18.0f);
    gm->ReturnDefaultZoom();
    EXPECT_FALSE(gm->changeZoom);
    Frames(1);
    EXPECT_LT(LensSize(), zoomed) << "back toward the default of the level";
    ASSERT_GE(FramesUntil([&] { return !gm->backToDefaultZoom; }, 2000), 0);
    EXPECT_NEAR(LensSize(), gm->defaultZoom, 0.01f);
}

TEST_F(RunEffects, ATintOnlyChangeStillRunsTheBackgroundTowardItsLastTarget) {
    const engine::Color blue{0.0f, 0.2f, 1.0f, 1.0f};
    const engine::Color pink{1.0f, 0.4f, 0.8f, 1.0f};
    gm->backgroundColor = blue;
    gm->tintColor = pink;
    // lerpTime acts as a rate: 100 completes the blend within a single 0.02 s frame, so the
    // colours can be compared for equality. The 0.5 used further down is slow, and there the test
    // asks just for movement in the right direction.
    gm->lerpTime = 100.0f;  // one frame
    gm->ChangeCol();
    Frames(1);
    EXPECT_EQ(gm->backgroundSprite->color, blue);
    EXPECT_EQ(gm->volume->bloom.tint, pink);
    EXPECT_FALSE(gm->changeColor);
    for (const auto& back : gm->AbstractBacks)
        EXPECT_EQ(back->color, blue) << "the parallax layers take the colour";
    // A changer with only a tint: the background runs toward blue again after being changed.
    gm->backgroundSprite->color = engine::Color::white();
    // Only the tint gets a new target; backgroundColor still holds blue from the first change. The
    // background was set to white by hand, so its red value dropping below 1 shows it moving
    // toward that old target again, while the tint's green rises from 0.4 toward 1.
    gm->tintColor = engine::Color::white();
    gm->lerpTime = 0.5f;
    gm->ChangeCol();
    Frames(1);
    EXPECT_LT(gm->backgroundSprite->color.r, 1.0f);
    EXPECT_GT(gm->volume->bloom.tint.g, pink.g);
}

TEST_F(RunEffects, APulseLiftsTheBloomAndEasesBack) {
    const float original = gm->origionalBloomValue;
    gm->PulseScreen();
    // The lift happens inside the call: no frame has run yet.
    EXPECT_FLOAT_EQ(Bloom(), gm->pulseValue);
    ASSERT_GE(FramesUntil([&] { return !gm->pulseScreen; }, 2000), 0);
    // The pulse may end slightly short of the original value, so up to a tenth of the lift may
    // remain. The small constant keeps the tolerance above 0 even if the two values were equal.
    EXPECT_NEAR(Bloom(), original, 0.1f * std::fabs(gm->pulseValue - original) + 1e-4f);
}

TEST_F(RunEffects, TheDeathFadeRunsToItsEndWhateverTheTimeScale) {
    Kill();
    // With the time scale at 0 scaled time stands still, so the fade can reach its end just by
    // counting unscaled time.
    engine::Time::timeScale = 0.0f;
    ASSERT_GE(FramesUntil([&] { return !gm->killBloom; }, 5000), 0);
    EXPECT_NEAR(Bloom(), 0.0f, 1e-3f);
    EXPECT_NEAR(gm->volume->chromaticAberration.intensity, 0.0f, 1e-3f);
    // gameOverImageAlpha is a percentage, while the colour's alpha runs from 0 to 1.
    EXPECT_NEAR(gm->gameOverImage->color.a, gm->gameOverImageAlpha / 100.0f, 1e-3f);
}

// The dead zone is the part of the view in which the player moves without the camera following.
// Mode 1 uses the full width and mode 2 the default one, and a re-centring overrides both with 0
// for as long as it lasts.
TEST_F(RunEffects, TheFramingFollowsTheModeAndARecentring) {
    Frames(1);
    EXPECT_FLOAT_EQ(gm->virtualCamera->deadZoneWidth, gm->fullDeadZoneWidth) << "mode 1";
    SwitchTo(2.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(gm->virtualCamera->deadZoneWidth, gm->defaultDeadZoneWidth);
    EXPECT_FLOAT_EQ(gm->virtualCamera->softZoneWidth, gm->defaultSoftZoneWidth);
    gm->PositionCam();
    // After 20 frames (0.4 s) the re-centring still holds the zone at 0; after 30 frames (0.6 s)
    // it has to be over.
    Frames(20);
    EXPECT_FLOAT_EQ(gm->virtualCamera->deadZoneWidth, 0.0f) << "re-centring";
    Frames(10);
    EXPECT_FALSE(gm->repositionCam);
    // One more frame gives the framing the chance to write the mode's width back after the flag
    // has dropped.
    Frames(1);
    EXPECT_FLOAT_EQ(gm->virtualCamera->deadZoneWidth, gm->defaultDeadZoneWidth);
}

TEST_F(RunEffects, AType2FreezeDriftsTheCameraTowardTheTargetsX) {
    GameObject* target = world.CreateGameObject("Target");
    const Vector3 camera = gm->virtualCamera->transform()->position();
    // The height sets the time and the x distance sets the speed: 20 units up at 5 units/s take 4
    // s, and 8 units across in 4 s make 2 units/s.
    target->transform()->SetPosition({camera.x + 8.0f, camera.y + 20.0f, 0.0f});
    gm->thingForX = target->transform();
    gm->FreezeCamType2();
    Frames(1);
    const float firstStep = gm->virtualCamera->transform()->position().x - camera.x;
    // 8 units to go, 4 s of climbing left at 5 units/s: 2 units/s for one step of 0.02 s.
    EXPECT_NEAR(firstStep, 0.04f, 1e-3f);
    EXPECT_FLOAT_EQ(gm->virtualCamera->transform()->position().y, camera.y)
        << "the camera stays put vertically";
    // Once the time is up the camera sits on the target's x instead of overshooting.
    target->transform()->SetPosition({camera.x + 8.0f, camera.y, 0.0f});
    // The target is now level with the camera, so no climbing time is left to divide the distance
    // by. The camera has to land exactly on the target's x.
    Frames(1);
    EXPECT_FLOAT_EQ(gm->virtualCamera->transform()->position().x, camera.x + 8.0f);
}

TEST_F(RunEffects, APortalWithoutItsExitTakesItsPairAlong) {
    GameObject* pair = world.CreateGameObject("PortalPair");
    GameObject* start = world.CreateGameObject("Start", pair->transform());
    GameObject* exit = world.CreateGameObject("Exit");
    start->AddComponent<vantorra::Portal>()->endPortal = exit;
    // Frames with the exit still in place come first, to show that the pair is not removed without
    // cause.
    Frames(2);
    ASSERT_NE(GameObject::Find("PortalPair"), nullptr);
    engine::Destroy(exit);
    Frames(2);
    EXPECT_EQ(GameObject::Find("PortalPair"), nullptr);
}

// The portal removes itself: a scene with portals and no run controller cleans them up too.
class PortalCleanUp : public test_support::FrameTest {};

TEST_F(PortalCleanUp, APortalWhoseExitIsGoneRemovesItsPairWithoutARunController) {
    struct Case {
        const char* parent;  // the object the portal sits under, or nullptr for the top level
        bool exitRemoved;
        const char* gone;  // the object that is removed with it, or nullptr
    };
    // Under "PortalPair" the whole pair goes. Under another parent, or at the top level, the
    // portal goes alone, and with its exit in place nothing goes.
    for (const Case& c : {Case{"PortalPair", true, "PortalPair"}, Case{"StuffHolder", true, "Start"},
                          Case{nullptr, true, "Start"}, Case{"PortalPair", false, nullptr}}) {
        SCOPED_TRACE(std::string(c.parent ? c.parent : "top level") +
                     (c.exitRemoved ? ", exit removed" : ""));
        GameObject* parent = c.parent ? world.CreateGameObject(c.parent) : nullptr;
        // The neighbour shares the portal's parent and so shows whether a removal reaches further
        // than the portal itself.
        GameObject* neighbour = world.CreateGameObject("Neighbour", parent ? parent->transform() : nullptr);
        GameObject* start = world.CreateGameObject("Start", parent ? parent->transform() : nullptr);
        GameObject* exit = world.CreateGameObject("Exit");
        start->AddComponent<vantorra::Portal>()->endPortal = exit;
        // These references are kept instead of plain pointers because some of the objects are
        // destroyed during the case; the clean-up below skips those whose reference has become
        // null.
        const std::vector<engine::Ref<GameObject>> leftOver = {
            engine::Ref<GameObject>(parent), engine::Ref<GameObject>(neighbour),
            engine::Ref<GameObject>(start), engine::Ref<GameObject>(exit)};
        Frames(2);
        ASSERT_NE(GameObject::Find("Start"), nullptr) << "a portal with its exit stays";
        if (c.exitRemoved) engine::Destroy(exit);
        Frames(2);
        if (c.gone) {
            EXPECT_EQ(GameObject::Find(c.gone), nullptr);
        }
        // The portal disappears in each case that removes the exit, either by itself or together
        // with its parent.
        EXPECT_EQ(GameObject::Find("Start") != nullptr, !c.exitRemoved);
        if (c.gone && std::string(c.gone) == "Start") {
            EXPECT_NE(GameObject::Find("Neighbour"), nullptr) << "the object above the portal stays";
            if (c.parent) {
                EXPECT_NE(GameObject::Find(c.parent), nullptr);
            }
        }
        // The cases reuse the same names, so whatever is left has to go before the next one, or
        // Find could return an object of an earlier case.
        for (const engine::Ref<GameObject>& left : leftOver)
            if (GameObject* go = left.get()) engine::Destroy(go);
        Frames(1);
    }
}

TEST_F(RunEffects, TheEndingSequenceShowsAndTheFadeOutLowersTheMusic) {
    gm->EndingSequenceInit();
    EXPECT_TRUE(Shown("FinishingSeq"));
    const float before = Volume("GameMusic");
    gm->FadeOutAudio();
    // Thirty frames are 0.6 s, by which time less than a tenth of the starting volume may be left.
    Frames(30);
    EXPECT_LT(Volume("GameMusic"), 0.1f * before);
}

// ---------------------------------------------------------------- stand-alone components

class SceneEffects : public test_support::FrameTest {};

// The moon starts 2 units to the right of the centre, at (3, 1). A quarter turn counter-clockwise
// puts it 2 units above, at (1, 3), and turns the moon itself by the same 90 degrees.
TEST_F(SceneEffects, OrbitCirclesTheTarget) {
    GameObject* centre = world.CreateGameObject("Centre");
    centre->transform()->SetPosition({1.0f, 1.0f, 0.0f});
    GameObject* moon = world.CreateGameObject("Moon");
    moon->transform()->SetPosition({3.0f, 1.0f, 0.0f});
    auto* o = moon->AddComponent<vantorra::orbit>();
    o->target = centre;
    o->speed = 90.0f;
    Frames(50);  // one second: a quarter turn about the view axis
    EXPECT_NEAR(moon->transform()->position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(moon->transform()->position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(moon->transform()->eulerZ(), 90.0f, 1e-2f);
}

TEST_F(SceneEffects, ThePoolHandsOutInactiveCopiesUntilAllAreInUse) {
    GameObject* effect = world.CreateTemplate("DeathEffect");
    auto* pool = world.CreateGameObject("Pool")->AddComponent<vantorra::ObjectPool>();
    pool->playerDeathEffect = effect;
    pool->amountToPool = 2;
    auto* second = world.CreateGameObject("Pool2")->AddComponent<vantorra::ObjectPool>();
    // The template and the amount are set before this frame, in which the pool makes its copies.
    Frames(1);
    EXPECT_EQ(vantorra::ObjectPool::instance(), pool) << "the first pool of the scene";
    EXPECT_NE(vantorra::ObjectPool::instance(), second);
    ASSERT_EQ(pool->pooledObjects.size(), 2u);
    GameObject* a = pool->GetPlayerDeathEffect();
    ASSERT_NE(a, nullptr);
    // Handing out a copy does not mark it as taken; activating it does. Without this call the next
    // request could return the same object.
    a->SetActive(true);
    GameObject* b = pool->GetPlayerDeathEffect();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    b->SetActive(true);
    // With both copies active the pool returns null and does not grow, so a caller has to check
    // the result.
    EXPECT_EQ(pool->GetPlayerDeathEffect(), nullptr);
}

TEST_F(SceneEffects, AScreenShakeDiesOutOnItsOwnCamera) {
    GameObject* rig = world.CreateGameObject("Shaker");
    auto* vcam = rig->AddComponent<engine::VirtualCamera>();
    auto* shaker = rig->AddComponent<vantorra::ScreenShake>();
    Frames(1);
    EXPECT_EQ(vantorra::ScreenShake::Instance(), shaker);
    shaker->ShakeCamera(3.0f, 0.5f);
    EXPECT_FLOAT_EQ(vcam->amplitudeGain, 3.0f);
    Frames(10);
    // Ten frames are 0.2 s of the 0.5 s, so 60 percent of 3.0 is left: 1.8. Twenty more reach 0.6
    // s, past the end, where the value has to stop at exactly 0 and not go negative.
    EXPECT_NEAR(vcam->amplitudeGain, 1.8f, 1e-3f);
    Frames(20);
    EXPECT_FLOAT_EQ(vcam->amplitudeGain, 0.0f);
}

}  // namespace
}  // namespace run_test
