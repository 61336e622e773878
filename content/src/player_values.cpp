/*
 * Copies the tuning constants for the player into a controller's public fields, which keeps the
 * numbers apart from the code that uses them.
 */
#include "content/player_values.h"

#include "play/player_controller.h"

namespace vantorra::content::player_values {

// Overwrites whatever the fields held, so a scene that wants its own value has to set it after
// this call.
void Apply(PlayerController& c) {
    c.speedMultiplier = kSpeedMultiplier;
    c.moveSpeed = kMoveSpeed;
    c.roateMoveSpeed = kRoateMoveSpeed;
    c.swerveDist = kSwerveDist;
    c.ShakeIntensity = kShakeIntensity;
    c.ShakeTime = kShakeTime;
    c.teleportingLinesOffset = kTeleportingLinesOffset;
    c.gradientImgsOffset = kGradientImgsOffset;
    c.backScrollSpead = kBackScrollSpead;
    c.Tail2Time = kTailMode2Time;
    c.enableTailSpeed = kEnableTailSpeed;
    c.lengthIncreaseSpeed = kLengthIncreaseSpeed;
    c.ShakeIntensityMode5 = kShakeIntensityMode5;
    c.ShakeTimeMode5 = kShakeTimeMode5;
    c.ShakeIntensityMode6 = kShakeIntensityMode6;
    c.ShakeTimeMode6 = kShakeTimeMode6;
    // The circle radius comes from the mode 6 constant, so retuning that mode changes this field.
    c.circleCollRadi = kMode6Radius;
    c.raysLengths = kRaysLengths;
    c.longerRaysLengths = kLongerRaysLengths;
}

}  // namespace vantorra::content::player_values
