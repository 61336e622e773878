// Cameras and the virtual camera rig, headless.

#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/world.h"

namespace {

using namespace engine;

class CameraTest : public ::testing::Test {
   protected:
    CameraTest() {
        Screen::width = 540;
        Screen::height = 960;
        auto* go = world.CreateGameObject("Main Camera");
        go->transform()->SetPosition({0, 0, -10});
        cam = go->AddComponent<Camera>();
        cam->orthographicSize = 8.0f;  // 16 units high, 9 wide
    }
    World world;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, WorldAndScreenPointsConvertBothWays) {
    EXPECT_EQ(Camera::main(), cam);
    Vector3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    Vector3 topRight = cam->WorldToScreenPoint({4.5f, 8.0f, 0});
    EXPECT_NEAR(topRight.x, 540.0f, 1e-3f);
    EXPECT_NEAR(topRight.y, 960.0f, 1e-3f);

    // With the camera moved and turned, the conversions stay inverse to each other.
    cam->transform()->SetPositionAndRotation({3, 40, -10}, 30.0f);
    for (Vector3 p : {Vector3{3, 40, 0}, Vector3{-2, 45.5f, 0}, Vector3{7, 33, 0}}) {
        Vector3 s = cam->WorldToScreenPoint(p);
        Vector3 back = cam->ScreenToWorldPoint({s.x, s.y, 10.0f});
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, 0.0f, 1e-4f);
    }
    // A point straight "up" in the turned view lies up-left in the world.
    Vector3 up = cam->ScreenToWorldPoint({270, 960, 10});
    EXPECT_NEAR(up.x, 3.0f - 8.0f * std::sin(30.0f * kDeg2Rad), 1e-3f);
    EXPECT_NEAR(up.y, 40.0f + 8.0f * std::cos(30.0f * kDeg2Rad), 1e-3f);
    Ray ray = cam->ScreenPointToRay({270, 480, 0});
    EXPECT_NEAR(ray.origin.x, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(ray.direction.z, 1.0f);

    // The main camera: tagged first, else named, else the first.
    auto* other = world.CreateGameObject("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    other->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), other);
}

class VirtualCameraTest : public CameraTest {
   protected:
    VirtualCameraTest() {
        auto* targetObject = world.CreateGameObject("Player");
        target = targetObject->transform();
        auto* rig = world.CreateGameObject("CM vcam1");
        vcam = rig->AddComponent<VirtualCamera>();
        vcam->Follow = target;
        vcam->orthographicSize = 8.0f;
        vcam->deadZoneWidth = 0.2f;  // 1.8 units of the 9 unit wide view
        vcam->softZoneWidth = 0.6f;  // 5.4 units
        vcam->xDamping = 1.0f;
        vcam->yDamping = 0.0f;
        world.StepFrames(1);  // snaps onto the target on its first frame
    }
    Transform* target = nullptr;
    VirtualCamera* vcam = nullptr;
};

TEST_F(VirtualCameraTest, DeadZoneHoldsSoftZoneDampsAndNothingEscapes) {
    EXPECT_NEAR(cam->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(cam->transform()->position().z, -10.0f, 1e-4f);

    // Inside the dead zone (0.9 units either side) the camera holds still; it follows height at once.
    target->SetPosition({0.8f, 5.0f, 0});
    world.StepFrames(1);
    EXPECT_NEAR(cam->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(cam->transform()->position().y, 5.0f, 1e-4f);

    // In the soft zone it moves part of the way, then settles with the target at the dead edge.
    target->SetPosition({2.0f, 5.0f, 0});
    world.StepFrames(1);
    float x1 = cam->transform()->position().x;
    EXPECT_GT(x1, 0.0f);
    EXPECT_LT(x1, 1.1f);
    world.StepSeconds(2.0);
    EXPECT_NEAR(cam->transform()->position().x, 2.0f - 0.9f, 1e-3f);

    // A jump far out is held at the soft zone's edge (2.7 units) at once.
    target->SetPosition({20.0f, 5.0f, 0});
    world.StepFrames(1);
    EXPECT_GE(cam->transform()->position().x, 20.0f - 2.7f - 1e-3f);

    // Following nothing: the rig stays where game code puts it.
    vcam->Follow = nullptr;
    vcam->transform()->SetPosition({-4.0f, 1.0f, -10.0f});
    world.StepFrames(1);
    EXPECT_NEAR(cam->transform()->position().x, -4.0f, 1e-4f);
    EXPECT_NEAR(cam->transform()->position().y, 1.0f, 1e-4f);
}

TEST_F(VirtualCameraTest, LensAndNoise) {
    vcam->orthographicSize = 12.0f;
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 12.0f);

    // Amplitude 0 is still; a shake moves the camera, smoothly, within its amplitude.
    Vector3 rest = cam->transform()->position();
    world.StepFrames(10);
    EXPECT_EQ(cam->transform()->position(), rest);
    vcam->amplitudeGain = 2.0f;
    float maxOffset = 0.0f, maxStep = 0.0f;
    Vector3 last = rest;
    for (int i = 0; i < 120; ++i) {
        world.StepFrames(1);
        Vector3 p = cam->transform()->position();
        maxOffset = std::max(maxOffset, (p - rest).magnitude());
        maxStep = std::max(maxStep, (p - last).magnitude());
        last = p;
    }
    EXPECT_GT(maxOffset, 0.1f);
    EXPECT_LT(maxOffset, 2.0f);
    EXPECT_LT(maxStep, 0.3f);                        // smooth, not jumping about
    EXPECT_EQ(vcam->transform()->position(), rest);  // the rig itself does not shake
    vcam->amplitudeGain = 0.0f;
    world.StepFrames(1);
    EXPECT_EQ(cam->transform()->position(), rest);
}

// A lens size at or below 0 (or not a number) would make every drawn point NaN: it is refused
// with a log line and the previous size stays, on the rig and on the camera alike.
TEST_F(VirtualCameraTest, ALensSizeAtOrBelowZeroIsRefusedAndThePreviousSizeKept) {
    Log::SetStderrEnabled(false);
    for (float bad : {0.0f, -3.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        Log::ClearEntries();
        vcam->orthographicSize = bad;
        world.StepFrames(1);
        EXPECT_FLOAT_EQ(vcam->orthographicSize, 8.0f);
        EXPECT_FLOAT_EQ(cam->orthographicSize, 8.0f);
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, "orthographic size"));

        EXPECT_FLOAT_EQ(cam->lensSize(), 8.0f);  // drawn with 8
        cam->orthographicSize = bad;             // then set on the camera itself
        EXPECT_FLOAT_EQ(cam->lensSize(), 8.0f);
        const Vector3 p = cam->WorldToScreenPoint({1.0f, 2.0f, 0.0f});
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        cam->orthographicSize = 8.0f;
    }
    Log::SetStderrEnabled(true);
    vcam->orthographicSize = 12.0f;  // a good size is taken again
    world.StepFrames(1);
    EXPECT_FLOAT_EQ(cam->lensSize(), 12.0f);
}

TEST_F(VirtualCameraTest, HighestPriorityRigDrives) {
    auto* other = world.CreateGameObject("Other vcam")->AddComponent<VirtualCamera>();
    other->transform()->SetPosition({50, 50, -10});
    other->priority = 5;
    world.StepFrames(1);
    EXPECT_NEAR(cam->transform()->position().x, 0.0f, 1e-4f);
    other->priority = 20;
    world.StepFrames(1);
    EXPECT_NEAR(cam->transform()->position().x, 50.0f, 1e-4f);
}

TEST(PostProcessVolume, TheActiveVolumeIsTheEnabledOneWithTheHighestPriority) {
    World world;
    EXPECT_EQ(PostProcessVolume::Active(), nullptr);
    auto* a = world.CreateGameObject("Global Volume")->AddComponent<PostProcessVolume>();
    auto* b = world.CreateGameObject("Boost")->AddComponent<PostProcessVolume>();
    b->priority = 1.0f;
    EXPECT_EQ(PostProcessVolume::Active(), b);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(PostProcessVolume::Active(), a);
    a->SetEnabled(false);
    EXPECT_EQ(PostProcessVolume::Active(), nullptr);
    RenderSettings::renderScale = 7.0f;
    EXPECT_FLOAT_EQ(RenderSettings::ClampedRenderScale(), 2.0f);
    RenderSettings::renderScale = 0.0f;
    EXPECT_FLOAT_EQ(RenderSettings::ClampedRenderScale(), 0.2f);
    RenderSettings::renderScale = 1.0f;
}

}  // namespace
