#pragma once
// A song is a list of note events on a fixed tempo grid, rendered by a stateless mixer: every note
// is synthesised from its own start with its own random stream, so any excerpt of a song renders to
// exactly the samples the same stretch has in the whole song.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorra::synth {

// The instruments. Drums are not ducked by the kick; everything else is.
enum class Patch : uint8_t {
    Kick,
    Clap,
    Snare,
    ClosedHat,
    OpenHat,
    Bass,
    Pluck,
    Lead,
    Pad,
    Bell,
    Riser,
    Impact,
};
inline constexpr int kPatchCount = static_cast<int>(Patch::Impact) + 1;

bool IsDrum(Patch patch);
// Seconds a note keeps sounding after its gate closes.
double PatchTail(Patch patch);

struct NoteEvent {
    Patch patch = Patch::Kick;
    double start = 0.0;       // seconds from the beginning of the song (may be negative for wrapped tails)
    double length = 0.1;      // gate length in seconds
    float note = 60.0f;       // MIDI note number (drums ignore it unless a patch says otherwise)
    float velocity = 1.0f;    // 0..1
    float pan = 0.0f;         // -1 left .. +1 right
    float brightness = 0.5f;  // 0..1: filter opening of the patch
};

struct Song {
    std::string name;
    int sampleRate = 44100;
    int64_t lengthFrames = 0;
    double bpm = 120.0;
    bool loops = false;           // the end joins the start without a seam (tails wrap around)
    double fadeOutSeconds = 0.0;  // a fade to silence at the end (songs that do not loop)
    float duckDepth = 0.5f;       // how far the kick pushes the other instruments down
    float duckRelease = 0.55f;    // beats until they are back at full level
    float masterGain = 0.5f;
    uint64_t seed = 1;
    std::vector<NoteEvent> events;

    double LengthSeconds() const { return static_cast<double>(lengthFrames) / sampleRate; }
    double SecondsPerBeat() const { return 60.0 / bpm; }
};

// Planar stereo samples.
struct StereoBuffer {
    int sampleRate = 44100;
    std::vector<float> left, right;

    int64_t Frames() const { return static_cast<int64_t>(left.size()); }
    void Resize(int64_t frames) {
        left.assign(static_cast<size_t>(frames), 0.0f);
        right.assign(static_cast<size_t>(frames), 0.0f);
    }
};

struct RenderOptions {
    // When set, only events of this patch are rendered and the output stage (ducking, master gain,
    // soft clip, fade) is skipped: the raw stem, for analysis.
    bool soloPatch = false;
    Patch solo = Patch::Kick;
};

// Renders frames [firstFrame, firstFrame + frameCount) of the song (clamped to the song's length).
StereoBuffer RenderSong(const Song& song, int64_t firstFrame, int64_t frameCount,
                        const RenderOptions& options = {});
inline StereoBuffer RenderSong(const Song& song) { return RenderSong(song, 0, song.lengthFrames); }

// Renders one note alone, from its start, for `frames` frames, into the two channels (added, not
// overwritten). `seed` selects the note's random stream.
void RenderNote(const NoteEvent& event, int sampleRate, uint64_t seed, int64_t frames, float* left,
                float* right);

}  // namespace vantorra::synth
