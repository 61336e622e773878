#pragma once
// The game's physics layers, their one collision matrix, and the physical make-up of the 22
// playfield tilemap layers (which physics layer, tag and collider each scene layer has).
//
// Who relies on what:
// - The player's rays (play/player_controller) skip "Player", "Ignore Raycast", "PlayerKillers",
//   "LeftWallCollider", "ReflectiveStuff" and "Mode6Line" for walls, and "Player", "Ignore
//   Raycast", "ReflectiveStuff" for the sling and line hops. Every trigger object of the object
//   templates therefore sits on "Ignore Raycast": a switcher band or a zoomer never reads as a
//   wall, never blocks a sling and never stops a hop.
// - Solid contacts: a collider on "Platforms" or "ReflectiveStuff" kills in control mode 1 (and is
//   a wall in the others); a collider tagged "PlayerKiller" always kills.
// - Mirrors reverse the player through a trigger contact tagged "ReflectiveStuff". The mirror
//   objects carry a trigger twin larger than their solid body; the mirror tile layers are solid
//   only, so their trigger contact needs a player trigger collider that reaches past the player's
//   solid body.
// - The editor picks placed objects with a ray against every layer except "ReflectiveStuff",
//   "Platforms", "PlayerKillers" and "Mode6Line"; each template therefore has a collider on
//   "Ignore Raycast" directly under its root.

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace vantorra::content {

// Layer numbers of the game. Names are what game code looks up (LayerMask::NameToLayer).
namespace physics_layer {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;  // trigger objects, editor pick areas, the finish line
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kPlayer = 6;             // the player rig and the infinite-mode runner
inline constexpr int kPlatforms = 7;          // walls and blocks (deadly in control mode 1)
inline constexpr int kPlayerKillers = 8;      // spikes, killer blocks, lava
inline constexpr int kReflectiveStuff = 9;    // mirrors: reverse the player's sideways direction
inline constexpr int kLeftWallCollider = 10;  // the player's wall contact markers
inline constexpr int kMode6Line = 11;         // line objects of control mode 6

struct Entry {
    int layer;
    std::string_view name;
};
// Every named layer; the others stay unnamed.
inline constexpr std::array<Entry, 11> kTable = {{
    {kDefault, "Default"},
    {kTransparentFX, "TransparentFX"},
    {kIgnoreRaycast, "Ignore Raycast"},
    {kWater, "Water"},
    {kUI, "UI"},
    {kPlayer, "Player"},
    {kPlatforms, "Platforms"},
    {kPlayerKillers, "PlayerKillers"},
    {kReflectiveStuff, "ReflectiveStuff"},
    {kLeftWallCollider, "LeftWallCollider"},
    {kMode6Line, "Mode6Line"},
}};
}  // namespace physics_layer

// Installs the layer names above (unnamed layers get an empty name) and the collision matrix:
// - "TransparentFX", "UI" and "LeftWallCollider" touch nothing (effects, widgets and the wall
//   markers never push the player or anything else);
// - "Player" does not touch "Player" or "Water";
// - every other pair of layers touches.
// The matrix and names are global physics settings; call this once at start-up (and after
// Physics2D::ResetSettings in tests). Gravity is left as it is.
void ConfigurePhysicsLayers();

// The collider a playfield tilemap layer carries.
enum class LayerCollider {
    None,     // decoration: no collider
    Solid,    // a solid TilemapCollider2D
    Trigger,  // a trigger TilemapCollider2D (the line objects of mode 6)
};

// One scene layer of the playfield, in the order of the level file's layer table.
struct PlayfieldLayerRule {
    std::string_view sceneName;  // the tilemap layer's scene object ("Platforms", "Background 1", ...)
    int physicsLayer;
    std::string_view tag;
    LayerCollider collider;
    int group;         // 1 or 2: the environment group the layer belongs to; 0 for neither
    int sortingOrder;  // draw order of the layer's TilemapRenderer
};

inline constexpr std::size_t kPlayfieldLayerCount = 22;
extern const std::array<PlayfieldLayerRule, kPlayfieldLayerCount> kPlayfieldLayerRules;

// The rule of the scene layer named `sceneName`, or nullptr.
const PlayfieldLayerRule* FindPlayfieldLayerRule(std::string_view sceneName);

// Draw orders around the playfield: the player rig draws between the gameplay layers and the
// foregrounds.
inline constexpr int kSortingBackgrounds = -50;   // "Background 1" .. "Background 5": -50 .. -46
inline constexpr int kSortingLights = -20;        // "PlayerLights"
inline constexpr int kSortingTriggerObjects = 6;  // the visible parts of trigger objects
inline constexpr int kSortingForegrounds = 40;    // "Foreground 1" .. "Foreground 5": 40 .. 44

// Builds the playfield in the running World under `parent` (nullptr: at the top level):
//   "Grid" (Grid, cell size 1, at the origin: cell (x, y) spans [x, x + 1) x [y, y + 1), which is
//           what level files' cell and object coordinates assume)
//     "Group1" (tag "Group1")   "Platforms", "PlayerKillers", "Lava", "LavaTiles", "ReflectiveStuff"
//     "Group2" (tag "Group2")   the same five layers with "2"
//     "Background 1" .. "Background 5", "Foreground 1" .. "Foreground 5", "Mode6Line", "PlayerLights"
// Each layer object has a Tilemap, a TilemapRenderer and, by its rule, a TilemapCollider2D, with
// the rule's tag and physics layer. Hiding a group object hides and disables its five layers (the
// environment switch of control mode 1 does this through the "Group1" / "Group2" tags). Returns
// the "Grid" object.
engine::GameObject* CreatePlayfieldGrid(engine::Transform* parent = nullptr);

}  // namespace vantorra::content
