#pragma once
// The player's scene values: every number of the player rig that the scenes choose, in one place.
// The rig template (content/player_rig.h) applies them; scenes that build their own physics world
// settings use the gravity and step below.
//
// Feel, in world units and seconds (a level view is 36 units high and about 20 wide at the lens
// size 18 of the level scenes; the player is 1 unit across):
// - the player rises at 5 units/s in every mode; mode 2 moves sideways at 5, mode 3 dashes at 17;
// - mode 1: the player chases the finger-led lead at up to 25 units/s and tilts 0.6 rad toward the
//   side it is moving to; the look director that decides the tilt lags at 5 units/s (25 beyond
//   1.2 units of lag), so short nudges tilt briefly and long swipes hold the tilt;
// - mode 4: gravity pulls sideways at 4 × 6.25 = 25 units/s²; holding thrusts with 5 × 5 = 25 N on
//   a 0.5 kg body (50 units/s²), so the net push is 25 units/s² either way and crossing the view
//   from rest takes under a second;
// - mode 5: the sling grows 0.25 units per physics step held (12.5 units/s), so a half-second hold
//   reaches across a 6-unit gap;
// - the short wall rays reach 0.1 beyond the player's half-width, so "touching a wall" means within
//   a tenth of a unit of it, one physics step of rising.

#include "engine/math.h"

namespace vantorra {
class PlayerController;
}

namespace vantorra::content::player_values {

// ---- physics world
inline constexpr float kFixedStep = 0.02f;  // seconds per physics step (the engine's default)
// The world's gravity points to -x; mode 4 scales it by ±4.
inline constexpr engine::Vector2 kWorldGravity{-6.25f, 0.0f};

// ---- body
inline constexpr float kPlayerRadius = 0.5f;  // circle collider (modes 1, 4, 5)
inline constexpr float kMode6Radius = 0.15f;  // circle collider in mode 6 (`circleCollRadi`)
inline constexpr float kBoxSize = 0.9f;       // box collider of mode 3
inline constexpr float kPlayerMass = 0.5f;
inline constexpr float kRayOriginOffset = 0.35f;  // rayTop / rayBottom above and below the centre
inline constexpr float kRayOriginOffset2 = 0.2f;  // rayTop2 / rayBottom2 (mode 2's diamond)

// ---- controller
inline constexpr float kSpeedMultiplier = 50.0f;  // × the step time (0.02 s) = 1 exactly
inline constexpr float kMoveSpeed = 5.0f;
inline constexpr float kRoateMoveSpeed = 5.0f;
inline constexpr float kSwerveDist = 1.2f;
inline constexpr float kShakeIntensity = 1.2f, kShakeTime = 0.45f;             // deaths, finish
inline constexpr float kShakeIntensityMode5 = 0.5f, kShakeTimeMode5 = 0.2f;    // sling jump
inline constexpr float kShakeIntensityMode6 = 0.35f, kShakeTimeMode6 = 0.15f;  // line hop
inline constexpr float kLengthIncreaseSpeed = 0.25f;
inline constexpr float kRaysLengths = kPlayerRadius + 0.1f;  // short wall rays and the front ray
inline constexpr float kLongerRaysLengths = 30.0f;
inline constexpr float kTeleportingLinesOffset = 9.6f;  // wrap lines, from the camera's x
inline constexpr float kGradientImgsOffset = 10.4f;     // edge gradients, from the camera's x
inline constexpr float kBackScrollSpead = 0.1f;
inline constexpr float kEnableTailSpeed = 0.15f;  // seconds after a wrap before the trail returns

// ---- tails (trail times in seconds)
inline constexpr float kTailMode1Time = 0.3f;
inline constexpr float kTailMode2Time = 0.45f;  // also `Tail2Time`: the wrap switches this trail
inline constexpr float kTailMode5Time = 0.25f;

// ---- camera of the level scenes
inline constexpr float kLensSize = 18.0f;

// Applies the values above to a controller (the rig template calls it).
void Apply(PlayerController& controller);

}  // namespace vantorra::content::player_values
