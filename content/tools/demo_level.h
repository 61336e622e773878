#pragma once
// The built-in demo level "Neon Ascent", made in code: its level record (written to
// assets/levels/ by vantorra-make-demo-level) and the route a player can take through it.
//
// The course, bottom to top (the player starts at the origin in control mode 1 and rises at
// 5 units/s, so height / 5 is the time in the music "Neon", 128 beats per minute):
//   y   0 ..  72  mode 1 (follow the finger): six killer bars to weave through; a zoom out and back
//   y  72 .. 166  mode 2 (zigzag): wall spikes, a mirror segment of the left wall; from y 128 to
//                 165 a type 1 camera freeze over an open field with screen wrap, killers, mirrors
//   y 166 .. 190  mode 1: two steps lead back in between the walls
//   y 190 .. 240  mode 3 (wall dash): alternating wall spikes; the view tilts and tilts back
//   y 240 .. 290  mode 4 (sideways gravity): a booster, gravity flips at each switcher, wall saws
//                 to hop over by holding
//   y 290 .. 332  mode 5 (sling): killer rows that leave the middle open; sling in from the wall
//   y 332 .. 355  mode 1: a funnel into a portal that lifts the player to the middle
//   y 355 .. 401  mode 6 (line hop): two lines with killers on them, zoomed in
//   y 401 .. 433  mode 1 finale; a type 2 camera freeze lets the player fly out of the view past
//                 the ending sequence and the audio fade-out to the finish line at y 433
// Colour changes mark the music's sections; pulsers mark every bar of its drop.
//
// Walls are 1-cell platform columns whose inner faces are at x = ±kWallInnerX. Lava lies below the
// start. The layout assumes the player of content/player_values.h (radius 0.5, mode 6 radius 0.15,
// mode 3 box 0.9, mode 4 gravity 25 units/s² against a thrust of 50 units/s²); the content tests
// check that the route below keeps clear of every killer with those sizes.

#include <string>
#include <string_view>
#include <vector>

#include "levels/level_data.h"

namespace vantorra::content::demo {

inline constexpr std::string_view kTitle = "Neon Ascent";
inline constexpr std::string_view kMusic = "Neon";
inline constexpr float kEndPos = 433.0f;
inline constexpr float kWallInnerX = 8.0f;

// The player the layout is made for.
inline constexpr float kPlayerRadius = 0.5f;
inline constexpr float kMode6Radius = 0.15f;
inline constexpr float kMode3HalfBox = 0.45f;
inline constexpr float kMoveSpeed = 5.0f;
inline constexpr float kChaseSpeed = 25.0f;  // mode 1: 5 × moveSpeed
inline constexpr float kDashSpeed = 17.0f;   // mode 3: moveSpeed + 12
inline constexpr float kMode4Gravity = 25.0f;
inline constexpr float kMode4Thrust = 50.0f;

// One point of the route. The route runs from the start to the finish line; `mode` is the control
// mode on the way from the previous point to this one.
struct RoutePoint {
    enum class Move {
        Path,      // the player travels from the previous point (rising at moveSpeed)
        Jump,      // an instant move: a sling release (mode 5) or a line hop (mode 6)
        Teleport,  // a portal: invisible and without colliders from the previous point to here
    };
    float x = 0.0f;
    float y = 0.0f;
    int mode = 1;
    Move move = Move::Path;
};

// The level record, as the level writer would write it: cells of each layer in the writer's cell
// walk order, objects bottom to top.
LevelData BuildDemoLevel();

// A route a first-time player can follow (taps at the corners of the path).
std::vector<RoutePoint> DemoRoute();

}  // namespace vantorra::content::demo
