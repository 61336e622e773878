// The physics layer table, its collision matrix and the playfield layers, checked with the
// queries and masks the player uses.
#include "content/physics_layers.h"

#include <gtest/gtest.h>

#include <string>

#include "content/tile_catalogue.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tilemap.h"
#include "engine/tilemap_collider.h"
#include "engine/world.h"
#include "levels/level_data.h"
#include "play/player_ray_masks.h"

namespace vantorra::content {
namespace {

using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using engine::Vector3Int;
namespace tn = tile_name;

// Applies the game's layer setup before a test and puts the engine's settings back afterwards,
// since they are shared by the whole process and would leak into the next test.
class PhysicsLayersTest : public ::testing::Test {
   protected:
    PhysicsLayersTest() {
        // Set before the configuration on purpose: the setup has to clear names that are not in
        // its table, and not merely add its own.
        Physics2D::SetLayerName(20, "Leftover");  // a name from an earlier configuration
        ConfigurePhysicsLayers();
    }
    ~PhysicsLayersTest() override { Physics2D::ResetSettings(); }
};

TEST_F(PhysicsLayersTest, NamesAreTheGamesTable) {
    for (const physics_layer::Entry& entry : physics_layer::kTable) {
        EXPECT_EQ(Physics2D::NameToLayer(entry.name), entry.layer) << entry.name;
        EXPECT_EQ(Physics2D::LayerToName(entry.layer), entry.name);
    }
    // An unnamed layer reads as an empty string, and an unknown name as -1.
    EXPECT_EQ(Physics2D::LayerToName(3), "");
    EXPECT_EQ(Physics2D::NameToLayer("Leftover"), -1);
    // The engine has its own constant for this layer, so the table must keep the same number.
    EXPECT_EQ(Physics2D::kIgnoreRaycastLayer, physics_layer::kIgnoreRaycast);
}

TEST_F(PhysicsLayersTest, MatrixLetsThePlayerMeetTheLevelAndNothingPushesTheMarkers) {
    namespace pl = physics_layer;
    struct Pair {
        int a, b;
        bool collide;
    };
    const Pair pairs[] = {
        {pl::kPlayer, pl::kDefault, true},
        {pl::kPlayer, pl::kIgnoreRaycast, true},
        {pl::kPlayer, pl::kPlatforms, true},
        {pl::kPlayer, pl::kPlayerKillers, true},
        {pl::kPlayer, pl::kReflectiveStuff, true},
        {pl::kPlayer, pl::kMode6Line, true},
        {pl::kPlayer, pl::kPlayer, false},
        {pl::kPlayer, pl::kLeftWallCollider, false},
        {pl::kPlayer, pl::kTransparentFX, false},
        {pl::kPlayer, pl::kUI, false},
        {pl::kPlayer, pl::kWater, false},
        {pl::kLeftWallCollider, pl::kPlatforms, false},
        {pl::kLeftWallCollider, pl::kLeftWallCollider, false},
        {pl::kDefault, pl::kIgnoreRaycast, true},
    };
    for (const Pair& p : pairs) {
        // The engine answers whether a pair is ignored, hence the negation. Both orders are asked
        // because a pair must give the same answer either way round.
        EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(p.a, p.b), p.collide) << p.a << " / " << p.b;
        EXPECT_EQ(!Physics2D::GetIgnoreLayerCollision(p.b, p.a), p.collide) << p.b << " / " << p.a;
    }
}

// The base class configures the layers first, then the world is made, and the grid is created in
// it last. Teardown runs the other way, so the world is gone before the physics settings are
// reset.
class PlayfieldGridTest : public PhysicsLayersTest {
   protected:
    PlayfieldGridTest() { grid = CreatePlayfieldGrid(); }
    engine::Tilemap* Layer(std::string_view name) const {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<engine::Tilemap>() : nullptr;
    }
    // Takes the layer and its tilemap as given, so the layer must exist and be active. A cell is
    // named by its lower left corner: {8, 0, 0} covers x 8 to 9 and y 0 to 1.
    void Paint(std::string_view layer, Vector3Int cell, std::string_view tile) {
        engine::TileChangeData change{cell, FindTile(tile)};
        Layer(layer)->SetTile(change);
    }

    engine::World world;
    engine::GameObject* grid = nullptr;
};

TEST_F(PlayfieldGridTest, HasTheTwentyTwoLayersWithTheirTagsLayersAndColliders) {
    // The loop walks both tables with one index, so they must have the same length and order.
    ASSERT_EQ(kPlayfieldLayerRules.size(), kLevelLayers.size());
    for (size_t i = 0; i < kLevelLayers.size(); ++i) {
        const PlayfieldLayerRule& rule = kPlayfieldLayerRules[i];
        EXPECT_EQ(rule.sceneName, kLevelLayers[i].sceneName);
        // Compares addresses: the lookup has to hand out the table's own entry.
        EXPECT_EQ(FindPlayfieldLayerRule(rule.sceneName), &rule);
        engine::GameObject* go = engine::GameObject::Find(rule.sceneName);
        ASSERT_NE(go, nullptr) << rule.sceneName;
        EXPECT_TRUE(go->transform()->IsChildOf(grid->transform()));
        EXPECT_EQ(go->tag, rule.tag);
        EXPECT_EQ(go->layer, rule.physicsLayer);
        ASSERT_NE(go->GetComponent<engine::Tilemap>(), nullptr);
        auto* collider = go->GetComponent<engine::TilemapCollider2D>();
        EXPECT_EQ(collider != nullptr, rule.collider != LayerCollider::None) << rule.sceneName;
        if (collider) {
            EXPECT_EQ(collider->isTrigger(), rule.collider == LayerCollider::Trigger);
        }
        // A layer with another group number gets null and its parent is not checked.
        const char* group = rule.group == 1 ? "Group1" : rule.group == 2 ? "Group2" : nullptr;
        if (group) {
            EXPECT_EQ(go->transform()->parent()->gameObject()->tag, group) << rule.sceneName;
        }
    }
    EXPECT_EQ(FindPlayfieldLayerRule("Nope"), nullptr);
}

TEST_F(PlayfieldGridTest, PlayerRaysSeeWallsButNotKillersMirrorsOrLines) {
    // Along y = 0.5 to the right of the origin: a spike at x 2, a mirror at 4, a line at 6, a wall at 8.
    Paint("PlayerKillers", {2, 0, 0}, tn::kSpike);
    Paint("ReflectiveStuff", {4, 0, 0}, tn::kReflectiveTile);
    Paint("Mode6Line", {6, 0, 0}, tn::kLineTile);
    Paint("Platforms", {8, 0, 0}, tn::kPlatformSquare);
    // Half a unit up, the ray runs through the middle of the painted row and not along the border
    // of its cells.
    const Vector2 origin{0.0f, 0.5f};

    // The ray crosses the cells at 2, 4 and 6 without a hit and stops at the near edge of the
    // platform, x = 8.
    engine::RaycastHit2D wall = Physics2D::Raycast(origin, Vector2::right(), 30.0f, PlayerWallRayMask());
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall.gameObject()->name, "Platforms");
    EXPECT_NEAR(wall.point.x, 8.0f, 1e-3f);

    // The hop ray finds the spike first: a hop over a killer dies.
    engine::RaycastHit2D hop = Physics2D::Raycast(origin, Vector2::right(), 30.0f, PlayerSlingRayMask());
    ASSERT_TRUE(hop);
    EXPECT_EQ(hop.gameObject()->tag, "PlayerKiller");

    // Past the spike, the hop lands on the near edge of the line, a thin "Mode6Line" object.
    hop = Physics2D::Raycast({3.0f, 0.5f}, Vector2::right(), 30.0f, PlayerSlingRayMask());
    ASSERT_TRUE(hop);
    EXPECT_EQ(hop.gameObject()->tag, "Mode6Line");
    EXPECT_NEAR(hop.point.x, 6.35f, 1e-3f);

    // The head-on ray looks for platforms only.
    Paint("Platforms", {0, 3, 0}, tn::kPlatformBlock);
    // The block's underside is at y = 3 and the ray reaches from 0.5 to 3.5, so it hits.
    EXPECT_TRUE(Physics2D::Raycast(origin, Vector2::up(), 3.0f, LayerMask::GetMask({"Platforms"})));
    // This ray goes from y = -2 to 1 through the spike's cell and finds nothing, as the spike is
    // on another layer.
    EXPECT_FALSE(Physics2D::Raycast({2.5f, -2.0f}, Vector2::up(), 3.0f, LayerMask::GetMask({"Platforms"})));
}

TEST_F(PlayfieldGridTest, HidingAnEnvironmentGroupTakesItsLayersOutOfTheWorld) {
    Paint("Platforms", {0, 0, 0}, tn::kPlatformBlock);
    Paint("Platforms2", {3, 0, 0}, tn::kPlatformBlock);
    // Looks on all layers at half height in the bottom row, so any collider left at that x would
    // be found.
    auto solidAt = [](float x) {
        return Physics2D::OverlapPoint({x, 0.5f}, Physics2D::kAllLayers) != nullptr;
    };
    EXPECT_TRUE(solidAt(0.5f));
    EXPECT_TRUE(solidAt(3.5f));

    engine::GameObject::FindWithTag("Group2")->SetActive(false);
    EXPECT_TRUE(solidAt(0.5f));
    // No frame runs after the group is switched off, so its colliders must leave the queries at
    // once. The block of the other group stays solid.
    EXPECT_FALSE(solidAt(3.5f));
    EXPECT_EQ(engine::GameObject::Find("Platforms2"), nullptr);
}

}  // namespace
}  // namespace vantorra::content
