/*
 * Checks the physics queries against small hand-placed scenes: layer names and masks, rays in the
 * plane, picking rays along z, overlaps and touching state. RaycastTest lays out a row of boxes on
 * different layers, and its tests ask which box a ray finds and how far away it is. Queries work
 * straight after the boxes are placed; a frame is run just where a destroyed object or touching
 * state is checked. Layer names and query flags are static, so each test starts from reset
 * settings.
 */
#include "physics_fixture.h"

namespace {

using engine::LayerMask;
using engine::Physics2D;
using engine::RaycastHit2D;
using engine::Vector2;
using physics_test::PhysicsTest;

TEST(PhysicsLayers, DefaultTableAndMasks) {
    Physics2D::ResetSettings();
    for (const char* name : {"Default", "Ignore Raycast", "Player", "Platforms", "PlayerKillers",
                             "ReflectiveStuff", "LeftWallCollider", "Mode6Line"})
        EXPECT_GE(Physics2D::NameToLayer(name), 0) << name;
    EXPECT_EQ(Physics2D::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Physics2D::NameToLayer("nope"), -1);
    EXPECT_EQ(Physics2D::LayerToName(99), "");

    int player = Physics2D::NameToLayer("Player"), killers = Physics2D::NameToLayer("PlayerKillers");
    // A name without a layer is passed over: NameToLayer gives -1 for such a name, which is no
    // valid shift, and bit 0 must still be set in the result.
    int mask = LayerMask::AllExcept({"Player", "PlayerKillers", "unknown"});
    EXPECT_EQ(mask & (1 << player), 0);
    EXPECT_EQ(mask & (1 << killers), 0);
    EXPECT_NE(mask & 1, 0);
    EXPECT_EQ(LayerMask::GetMask({"Player", "PlayerKillers"}), (1 << player) | (1 << killers));

    Physics2D::SetLayerName(20, "Lava");
    EXPECT_EQ(LayerMask::NameToLayer("Lava"), 20);
    // This test has no fixture to clean up after it, so the reset also keeps "Lava" from reaching
    // later tests.
    Physics2D::ResetSettings();
    EXPECT_EQ(Physics2D::NameToLayer("Lava"), -1);
}

// Boxes are 1 wide and centred on their position, so seen from the origin the near faces are at x
// 1.5 (Glass), 4.5 (Wall), 7.5 (Switcher, a trigger) and -2.5 (Hidden).
class RaycastTest : public PhysicsTest {
   protected:
    RaycastTest() {
        Box("Glass", {2, 0, 0}, {1, 2}, false, Physics2D::NameToLayer("ReflectiveStuff"));
        Box("Wall", {5, 0, 0}, {1, 2}, false, Physics2D::NameToLayer("Platforms"));
        Box("Switcher", {8, 0, 0}, {1, 2}, true);
        Box("Hidden", {-3, 0, 0}, {1, 2}, false, Physics2D::kIgnoreRaycastLayer);
    }
};

TEST_F(RaycastTest, NearestHitOnTheMaskOrNone) {
    struct Case {
        const char* what;
        Vector2 origin, direction;
        float distance;
        int mask;
        const char* expected;  // nullptr: no hit
        float distanceExpected;
    };
    const int all = Physics2D::kAllLayers;
    // Expected distances run from the origin of the ray to the near face in world units, whatever
    // the length of the direction: {3, 0} still gives 4.5 for Wall, not 1.5. From x 6 the Switcher
    // face at 7.5 is 1.5 away. A ray that starts inside a box hits it at distance 0.
    const Case cases[] = {
        {"first box", {0, 0}, {1, 0}, 30, all, "Glass", 1.5f},
        {"masked layer is passed through",
         {0, 0},
         {3, 0},
         30,
         LayerMask::AllExcept({"ReflectiveStuff"}),
         "Wall",
         4.5f},
        {"triggers are hit", {6, 0}, {1, 0}, 30, all, "Switcher", 1.5f},
        {"only the named layer", {6, 0}, {1, 0}, 30, LayerMask::GetMask({"Platforms"}), nullptr, 0},
        {"default mask skips Ignore Raycast",
         {0, 0},
         {-1, 0},
         30,
         Physics2D::kDefaultRaycastLayers,
         nullptr,
         0},
        {"all layers", {0, 0}, {-1, 0}, 30, all, "Hidden", 2.5f},
        {"too short", {0, 0}, {1, 0}, 1.0f, all, nullptr, 0},
        {"endless", {0, 0}, {1, 0}, Physics2D::kInfinity, all, "Glass", 1.5f},
        {"zero direction", {0, 0}, {0, 0}, 30, all, nullptr, 0},
        {"starts inside", {5, 0}, {0, 1}, 30, LayerMask::GetMask({"Platforms"}), "Wall", 0.0f},
        {"misses above", {0, 1.5f}, {1, 0}, 30, all, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        // The assertion ends the test on a miss, because the next lines read the name through the
        // hit's object.
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit.gameObject()->name, c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distanceExpected, 1e-4f) << c.what;
    }
    // The boxes reach from y -1 to 1, so this ray meets Glass off centre. Its fraction is the
    // distance over the ray's length: 1.5 / 10 = 0.15.
    RaycastHit2D hit = Physics2D::Raycast({0, 0.5f}, {1, 0}, 10, Physics2D::kAllLayers);
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 0.15f, 1e-4f);
    EXPECT_EQ(hit.transform(), engine::GameObject::Find("Glass")->transform());
}

TEST_F(RaycastTest, AllHitsNearestFirstAndTriggersCanBeSkipped) {
    auto all = Physics2D::RaycastAll({0, 0}, {1, 0}, 30, Physics2D::kAllLayers);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject()->name, "Glass");
    EXPECT_EQ(all[1].gameObject()->name, "Wall");
    EXPECT_EQ(all[2].gameObject()->name, "Switcher");
    // From x 6 the one box ahead is the trigger, so skipping triggers leaves nothing to hit. Both
    // flags are static and outlast the test body; PhysicsTest resets the settings on either side
    // of it.
    Physics2D::queriesHitTriggers = false;
    EXPECT_FALSE(Physics2D::Raycast({6, 0}, {1, 0}, 30, Physics2D::kAllLayers));
    // Nothing lies above Wall, so once the box around the ray's start is left out there is no hit.
    Physics2D::queriesStartInColliders = false;
    EXPECT_FALSE(Physics2D::Raycast({5, 0}, {0, 1}, 30, Physics2D::kAllLayers));
}

TEST_F(RaycastTest, KeptHitReadsEmptyOnceItsColliderIsDestroyed) {
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {1, 0}, 30, Physics2D::kAllLayers);
    ASSERT_TRUE(hit);
    engine::Destroy(hit.gameObject());
    // The hit is read again after a frame has carried out the destroy. It must turn empty by
    // itself, as callers may keep hits across frames.
    Frames(1);
    EXPECT_FALSE(hit);
    EXPECT_EQ(hit.gameObject(), nullptr);
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 30, Physics2D::kAllLayers).gameObject()->name, "Wall");
}

TEST_F(RaycastTest, MovedObjectsAreFoundWhereTheyAreNow) {
    // No frame runs between the move and the rays, so the query itself has to pick up the new
    // position.
    engine::GameObject::Find("Glass")->transform()->SetPosition({2, 10, 0});
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 30, Physics2D::kAllLayers).gameObject()->name, "Wall");
    EXPECT_EQ(Physics2D::Raycast({0, 10}, {1, 0}, 30, Physics2D::kAllLayers).gameObject()->name, "Glass");
}

// Each box is a flat shape on the plane of its object's z. Portal covers 0.5 to 1.5 in x and y at
// z 0, so a ray from z -10 reaches it after 10 units and a reach of 5 falls short. Front at z -2
// is 8 away and wins over Back at 10. The slanted ray has moved by 0.1 * 10 = 1 in x and y when it
// reaches z 0, the middle of Portal.
TEST_F(PhysicsTest, PickingRayFromTheCameraFindsTheObjectUnderThePointer) {
    auto* placed = Box("Portal", {1, 1, 0}, {1, 1})->gameObject();
    auto* front = Box("Front", {4, 0, -2}, {1, 1})->gameObject();
    Box("Back", {4, 0, 0}, {1, 1});
    const engine::Vector3 forward{0, 0, 1};

    EXPECT_EQ(Physics2D::GetRayIntersection({1.2f, 0.8f, -10}, forward, 50).gameObject(), placed);
    EXPECT_NEAR(Physics2D::GetRayIntersection({1.2f, 0.8f, -10}, forward, 50).distance, 10.0f, 1e-4f);
    EXPECT_FALSE(Physics2D::GetRayIntersection({1.2f, 0.8f, -10}, forward, 5));              // out of reach
    EXPECT_FALSE(Physics2D::GetRayIntersection({3, 3, -10}, forward, 50));                   // nothing there
    EXPECT_EQ(Physics2D::GetRayIntersection({4, 0, -10}, forward, 50).gameObject(), front);  // nearer plane
    // The layer is a plain field, written after the collider was made; the next query must already
    // filter by the new value.
    placed->layer = Physics2D::NameToLayer("Platforms");
    EXPECT_FALSE(
        Physics2D::GetRayIntersection({1.2f, 0.8f, -10}, forward, 50, LayerMask::AllExcept({"Platforms"})));
    // A slanted ray meets the plane where it crosses it.
    EXPECT_EQ(Physics2D::GetRayIntersection({0, 0, -10}, {0.1f, 0.1f, 1}, 50).gameObject(), placed);
}

TEST_F(PhysicsTest, OverlapQueriesAndTouchingState) {
    auto* a = Box("A", {0, 0, 0}, {2, 2});
    auto* b = Box("B", {5, 0, 0}, {2, 2}, true);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), a);
    EXPECT_TRUE(a->OverlapPoint({-0.9f, 0.9f}));
    EXPECT_FALSE(a->OverlapPoint({-1.1f, 0}));
    // The circle spans x 0.9 to 4.1, so it reaches both A, which ends at 1, and B, which starts at
    // 4.
    EXPECT_EQ(Physics2D::OverlapCircle({2.5f, 0}, 1.6f), a);
    EXPECT_EQ(Physics2D::OverlapCircleAll({2.5f, 0}, 1.6f).size(), 2u);

    auto* ball = Ball("Ball", {5, 0, 0});
    auto* circle = ball->GetComponent<engine::Collider2D>();
    // Touching state comes from the physics step, so the ball overlaps B without touching it until
    // one step has run.
    Frames(1);
    EXPECT_TRUE(circle->IsTouching(b));
    EXPECT_FALSE(circle->IsTouching(a));
    EXPECT_TRUE(circle->IsTouchingLayers(1 << 0));
    EXPECT_FALSE(circle->IsTouchingLayers(1 << 3));
}

}  // namespace
