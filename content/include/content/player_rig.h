#pragma once
// The player rig: the template every level scene clones for its player.
//
//   "PlayerStuff"                 the rig and its start point (the run's `playerStuff`)
//     "Player"                    tag "Player", layer "Player": rigid body, circle / box / edge
//                                 colliders, its glow sprite and the PlayerController
//       "Mode1Graphic" .. "Mode6Graphic"   the mode graphics (`graphics`); "Mode1Graphic/Core"
//       "RayTop", "RayBottom", "RayTop2", "RayBottom2"   wall ray origins
//       "LeftPlayerSide", "RightPlayerSide"              the player's edges
//       "EndDestination", "DestinationLine"              sling end and its line (mode 5)
//       "TailMode1", "TailMode2", "TailMode3", "TailMode4" ("SideTailUp", "SideTailDown"),
//       "TailMode5"                                      mode tails ("TailMode2" is `Tail2`)
//       "ParticleTrail1", "ParticleTrail2"               the two stored-style particle trails
//     "PlayerLead", "LookDirector"                       mode 1's lead and look director
//     "LeftWallCollider", "RightWallCollider"            wall contact points (layer "LeftWallCollider")
//     "LineLeft", "LineRight", "GradientLeft", "GradientRight"   wrap lines and edge gradients
//     "TileLight"                                        the glow on the player's cell
//
// The effect templates the controller clones are made beside it: "PlayerDeathEffect",
// "TeleportEffect", "PickupEffect" (environment switch and booster), "ModeChangerEffect",
// "SlingEffect". Scene-level references (`positionTrackerMap`, the parallax lists, the screen
// sides) are set by each scene on the clone. The scene values are in content/player_values.h.

#include "engine/math.h"

namespace engine {
class GameObject;
}
namespace vantorra {
class PlayerController;
}

namespace vantorra::content {

// Art keys of the mode graphics (entry k is shown in mode k + 1) and of the edge gradient.
inline constexpr const char* kArtMode1 = "player_mode1";
inline constexpr const char* kArtMode2 = "player_mode2";
inline constexpr const char* kArtMode3 = "player_mode3";
inline constexpr const char* kArtMode4 = "player_mode4";
inline constexpr const char* kArtMode5 = "player_mode5";
inline constexpr const char* kArtMode6 = "player_mode6";
inline constexpr const char* kArtEdgeGradient = "edge_gradient";

// Colour of the mode 6 graphic, which keeps its own colour whatever the player colour.
inline constexpr engine::Color kMode6Color{0.35f, 1.0f, 0.85f, 1.0f};

// Adds the player's pictures to the art catalogue (once).
void RegisterPlayerArt();

// Creates the rig template "PlayerStuff" and its effect templates in the running World.
engine::GameObject* CreatePlayerRigTemplate();

struct PlayerRig {
    engine::GameObject* root = nullptr;    // "PlayerStuff"
    engine::GameObject* player = nullptr;  // "Player"
    PlayerController* controller = nullptr;
};

// A clone of the rig template at `start`, named "PlayerStuff".
PlayerRig SpawnPlayerRig(const engine::GameObject* rigTemplate, engine::Vector3 start);

}  // namespace vantorra::content
