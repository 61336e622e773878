#pragma once
// The game's sound effects, each rendered to a short stereo buffer peaking at -1 dBFS.

#include <string>
#include <vector>

#include "synth/song.h"

namespace vantorra::synth {

// "PlayerDeath1", "PlayerDeath2", "Finishing", "Click", "Checkpoint", "Teleport", "ModeChange".
std::vector<std::string> SoundEffectNames();

// Throws std::out_of_range for a name that is not in SoundEffectNames().
StereoBuffer RenderSoundEffect(const std::string& name, int sampleRate);

}  // namespace vantorra::synth
