#pragma once
// How the twelve settings of a player trail (keys::TrailSettings, stored under keys::TrailKeys)
// map onto a particle system; the same for the menu's previews and the player's own trails:
//
//   Lifetime1, Lifetime2   start lifetime, random between the two bounds (first, second)
//   Speed                  start speed, the constant
//   ParticleCount          emission rate over time, the constant
//   Size1, Size2           start size, random between the two bounds
//   Primary, Secondary     start colour, random between the secondary colour (alpha 1) as the
//                          first and the primary colour (alpha 1) as the second

#include "shell/pref_keys.h"

namespace engine {
class ParticleSystem;
}

namespace vantorra {

enum class TrailSetting {
    Lifetime1,
    Lifetime2,
    Speed,
    ParticleCount,
    Size1,
    Size2,
    PrimaryR,
    PrimaryG,
    PrimaryB,
    SecondaryR,
    SecondaryG,
    SecondaryB,
};
inline constexpr int kTrailSettingCount = 12;

// The value of one setting in a set, and its key in a trail's keys.
float& SettingOf(keys::TrailSettings& values, TrailSetting setting);
keys::FloatKey KeyOf(const keys::TrailKeys& trail, TrailSetting setting);

// Sets the one property `setting` belongs to (start lifetime, start speed, emission rate, start
// size or start colour) from `values`; the property's other setting(s) come from `values` too.
void ApplyTrailProperty(engine::ParticleSystem& system, const keys::TrailSettings& values,
                        TrailSetting setting);
// Sets all five properties.
void ApplyTrailSettings(engine::ParticleSystem& system, const keys::TrailSettings& values);

}  // namespace vantorra
