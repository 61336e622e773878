#pragma once
// "PlayerTestScene": a small level for the player's scenario tests and for trying the controls by
// hand (`vantorra --scene PlayerTestScene` after registering it). It is not one of the game's
// scenes: only code that calls RegisterPlayerTestScene() can load it.
//
// The course, bottom to top, between two walls whose inner faces are at x = ±kWallInnerX:
//   y 0 .. 25    an open lane (the rig starts at the origin)
//   y 30         a portal whose end portal is at kPortalEnd
//   y 60         a killer ("Killer") and a platform block ("Ceiling")
//   y 75         one object of each environment group ("Group1Block", "Group2Block")
//   y 100 .. 160 three vertical line objects of mode 6 at x = kLineX[...] (tilemap "Lines")
// Also: "GameCanvas" (the run controller), "Main Camera" with its virtual camera "CM vcam1",
// "Global Volume", "AudioManager" (the death sounds, silent music), "Grid" with the position tracker layer,
// and the checkpoint marker template "CheckPoint".

#include "engine/math.h"

namespace vantorra::content {

inline constexpr const char* kPlayerTestScene = "PlayerTestScene";

// Registers "PlayerTestScene" with the scene registry.
void RegisterPlayerTestScene();

// The physics settings the scene uses: the game's layer table and the player's gravity.
void ConfigurePlayerTestPhysics();

namespace player_test_scene {
inline constexpr float kWallInnerX = 6.0f;
inline constexpr engine::Vector3 kPortalStart{-3.0f, 30.0f, 0.0f};
inline constexpr engine::Vector3 kPortalEnd{3.0f, 42.0f, 0.0f};
inline constexpr engine::Vector3 kKiller{0.0f, 60.0f, 0.0f};
inline constexpr engine::Vector3 kCeiling{-3.0f, 60.0f, 0.0f};
inline constexpr float kLineBottom = 100.0f, kLineTop = 160.0f;
inline constexpr float kLineX[3] = {-4.0f, 0.0f, 3.0f};
inline constexpr float kLineHalfWidth = 0.15f;
inline constexpr int kCheckPointClicksNumber = 2;
}  // namespace player_test_scene

}  // namespace vantorra::content
