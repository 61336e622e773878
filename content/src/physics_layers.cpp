// The physics layer table, its collision matrix and the playfield's tilemap layers.
#include "content/physics_layers.h"

#include <string>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/tilemap_collider.h"

namespace vantorra::content {

namespace pl = physics_layer;

// Rebuilds the whole layer setup from scratch in two passes: names are wiped and refilled from the
// table, then every layer is opened to every other and the unwanted pairs are closed again.
// Nothing depends on the earlier state, so a second call ends with the same result. The rig
// template looks up its layers by name, so the names should be in place before it is built.
void ConfigurePhysicsLayers() {
    using engine::Physics2D;
    // Slots that the table does not list end up with an empty name instead of keeping one from an
    // earlier setup.
    for (int layer = 0; layer < Physics2D::kLayerCount; ++layer) Physics2D::SetLayerName(layer, "");
    for (const pl::Entry& entry : pl::kTable) Physics2D::SetLayerName(entry.layer, std::string(entry.name));

    // Each of these is paired with all layers below, itself included, so two objects on the same
    // quiet layer ignore each other too. The rig puts both of its side wall markers on
    // kLeftWallCollider.
    constexpr int kTouchesNothing[] = {pl::kTransparentFX, pl::kUI, pl::kLeftWallCollider};
    // ~0 has all bits set, so a layer starts out colliding with everything. This has to come
    // before the ignore calls, because writing the full mask afterwards would switch the closed
    // pairs back on.
    for (int layer = 0; layer < Physics2D::kLayerCount; ++layer) Physics2D::SetLayerCollisionMask(layer, ~0);
    for (int quiet : kTouchesNothing)
        for (int layer = 0; layer < Physics2D::kLayerCount; ++layer)
            Physics2D::IgnoreLayerCollision(quiet, layer);
    // These two closures are single pairs, so the player layer still meets the solid tile layers.
    Physics2D::IgnoreLayerCollision(pl::kPlayer, pl::kPlayer);
    Physics2D::IgnoreLayerCollision(pl::kPlayer, pl::kWater);
}

// Draw orders of the gameplay layers: lines behind everything solid, lava under the blocks,
// killers on top so a spike in a wall reads as a spike.
const std::array<PlayfieldLayerRule, kPlayfieldLayerCount> kPlayfieldLayerRules = {{
    {"Platforms", pl::kPlatforms, "Untagged", LayerCollider::Solid, 1, 2},
    {"PlayerKillers", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 1, 3},
    {"Lava", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 1, 1},
    {"LavaTiles", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 1, 1},
    {"ReflectiveStuff", pl::kReflectiveStuff, "ReflectiveStuff", LayerCollider::Solid, 1, 2},
    {"Platforms2", pl::kPlatforms, "Untagged", LayerCollider::Solid, 2, 2},
    {"PlayerKillers2", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 2, 3},
    {"Lava2", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 2, 1},
    {"LavaTiles2", pl::kPlayerKillers, "PlayerKiller", LayerCollider::Solid, 2, 1},
    {"ReflectiveStuff2", pl::kReflectiveStuff, "ReflectiveStuff", LayerCollider::Solid, 2, 2},
    {"Background 1", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingBackgrounds},
    {"Background 2", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingBackgrounds + 1},
    {"Background 3", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingBackgrounds + 2},
    {"Background 4", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingBackgrounds + 3},
    {"Background 5", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingBackgrounds + 4},
    {"Foreground 1", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingForegrounds},
    {"Foreground 2", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingForegrounds + 1},
    {"Foreground 3", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingForegrounds + 2},
    {"Foreground 4", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingForegrounds + 3},
    {"Foreground 5", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingForegrounds + 4},
    {"Mode6Line", pl::kMode6Line, "Mode6Line", LayerCollider::Trigger, 0, 0},
    {"PlayerLights", pl::kDefault, "Untagged", LayerCollider::None, 0, kSortingLights},
}};

// Scans the table in order and compares whole names with case, so "Lava" does not find "Lava2". An
// unknown name gives nullptr, which the caller must check. The result points into the constant
// table and stays valid without being freed.
const PlayfieldLayerRule* FindPlayfieldLayerRule(std::string_view sceneName) {
    for (const PlayfieldLayerRule& rule : kPlayfieldLayerRules)
        if (rule.sceneName == sceneName) return &rule;
    return nullptr;
}

// Turns the rule table into objects: one tilemap per rule, placed under the grid or one of its two
// groups. Adding a rule to the table is enough to get another layer here.
engine::GameObject* CreatePlayfieldGrid(engine::Transform* parent) {
    using engine::GameObject;
    GameObject* grid = GameObject::Create("Grid", parent);
    grid->AddComponent<engine::Grid>()->cellSize = {1.0f, 1.0f, 0.0f};
    GameObject* groups[2] = {GameObject::Create("Group1", grid->transform()),
                             GameObject::Create("Group2", grid->transform())};
    groups[0]->tag = "Group1";
    groups[1]->tag = "Group2";
    for (const PlayfieldLayerRule& rule : kPlayfieldLayerRules) {
        // Group 0 hangs directly under the grid, while 1 and 2 are shifted down to array indices:
        // "Lava2" has group 2 and lands in groups[1], which is Group2. A rule may therefore use
        // only 0, 1 or 2.
        engine::Transform* under = rule.group == 0 ? grid->transform() : groups[rule.group - 1]->transform();
        GameObject* layer = GameObject::Create(std::string(rule.sceneName), under);
        layer->tag = std::string(rule.tag);
        layer->layer = rule.physicsLayer;
        layer->AddComponent<engine::Tilemap>();
        layer->AddComponent<engine::TilemapRenderer>()->sortingOrder = rule.sortingOrder;
        // Purely visual layers get no collider at all. Solid passes false and Trigger passes true,
        // which in the present table applies to "Mode6Line" alone.
        if (rule.collider != LayerCollider::None)
            layer->AddComponent<engine::TilemapCollider2D>()->SetIsTrigger(rule.collider ==
                                                                           LayerCollider::Trigger);
    }
    return grid;
}

}  // namespace vantorra::content
