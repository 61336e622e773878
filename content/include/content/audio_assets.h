#pragma once
// The generated music and sounds: where they are and what the manifest the build wrote says about
// them. The files themselves are loaded by the engine's audio from the paths given here.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"

namespace vantorra::content {

// A section of a level track, as the manifest lists it.
struct MusicSection {
    std::string kind;  // "intro", "groove", "build", "drop", "break", "outro", "ambient" or "calm"
    double start = 0.0, end = 0.0;  // seconds
};

struct MusicTrackInfo {
    std::string name;  // the clip name ("Neon", ...), which levels store as their music
    std::string file;  // file name inside GeneratedAudioDir()
    std::string path;  // GeneratedAudioDir() + file
    double bpm = 0.0;
    double length = 0.0;  // seconds, exact (frames / sample rate)
    bool loops = false;
    std::vector<MusicSection> sections;  // in order; the first starts at 0

    double SecondsPerBeat() const { return bpm > 0.0 ? 60.0 / bpm : 0.0; }
};

// The folder of the generated audio, ending in '/': $VANTORRA_AUDIO_DIR when set and not empty,
// else the folder the build wrote.
std::string GeneratedAudioDir();

// The level music in manifest order ("Dawn", "Neon", "Drift", "Ascend", "Depths", "Pulse"). Read from the
// manifest of GeneratedAudioDir() on first use and again whenever that folder changes. A missing or
// unreadable manifest is logged as an error and gives an empty list.
const std::vector<MusicTrackInfo>& MusicTracks();
// The level track of that name, or nullptr.
const MusicTrackInfo* FindMusicTrack(std::string_view name);

// The full path of any generated clip by name (level music, "MenuTheme", sound effects), or an
// empty string when the manifest does not list it.
std::string AudioClipPath(std::string_view name);

// The clip of a generated sound or music by name, loaded once per process (scenes are built anew
// at every replay); nullptr when the manifest does not list it or it cannot be read.
engine::AudioClipRef LoadAudioClip(const std::string& name);

}  // namespace vantorra::content
