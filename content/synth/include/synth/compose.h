#pragma once
// The arranger: turns a track design (key, chord progression, grooves, melodies, a list of sections)
// into the note events of a song on a fixed tempo grid. Beat 0 is at time 0 and every beat lasts
// exactly 60 / bpm seconds, so a level laid out at height = moveSpeed * time lines up with the beat.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/song.h"

namespace vantorra::synth {

enum class SectionKind {
    Intro,    // pads and a rising arpeggio; the kick enters halfway
    Groove,   // kick, clap, hats, bass, pads, arpeggio
    Build,    // snare roll, noise riser, opening filters, a beat of silence before the drop
    Drop,     // everything, with the lead melody and an impact on the first beat
    Break,    // no kick: pads, soft arpeggio and bells
    Outro,    // kick, hats, bass and pads thinning out
    Ambient,  // calm: pads and bells only
    Calm,     // calm: soft kick, hats, bass, arpeggio and bells
};

struct Section {
    SectionKind kind;
    int bars;
};

enum class BassStyle {
    OctaveEighths,  // root and octave alternating in eighths
    Offbeat,        // eighths on the off-beats
    Rolling,        // sixteenths, silent on the beat where the kick sits
    Sustained,      // long notes with a syncopated push
};

// A note of a two-bar phrase: position and length in sixteenths (0..31), and the chord tone it
// plays (0 root, 1 third, 2 fifth, 3 root an octave up, ...; negative goes below) of the chord
// under it.
struct PhraseNote {
    int step;
    int length;
    int tone;
};

struct TrackDesign {
    std::string name;
    double bpm = 120.0;
    double lengthSeconds = 150.0;
    bool loops = false;
    int tonic = 57;                // MIDI note of the key's tonic (natural minor)
    std::vector<int> progression;  // one scale degree (0..6) per bar, cycled
    BassStyle bass = BassStyle::OctaveEighths;
    std::vector<int> arpeggio;     // chord tones per sixteenth, cycled
    bool arpeggioEighths = false;  // the arpeggio moves in eighths instead of sixteenths
    std::vector<PhraseNote> melodyA, melodyB;
    Patch leadPatch = Patch::Lead;  // the instrument of the melody in the drops
    bool halfTimeClap = false;      // the clap only on beat three: a floating, half-time feel
    std::vector<Section> sections;  // the last one repeats until the track ends
    float duckDepth = 0.5f;
    float masterGain = 0.55f;
    float brightness = 0.6f;  // overall filter opening
    uint64_t seed = 1;
};

// When each section starts and ends, in seconds, for the sections that begin before the track ends.
struct SectionSpan {
    SectionKind kind;
    double start, end;
};
std::vector<SectionSpan> SectionTimes(const TrackDesign& design);
// The name of a section kind in the audio manifest: "intro", "groove", "build", "drop", "break",
// "outro", "ambient" or "calm".
const char* SectionKindName(SectionKind kind);

Song ComposeSong(const TrackDesign& design, int sampleRate);

// The game's music: the six level tracks, longest first ("Pulse", "Depths", "Ascend", "Drift",
// "Neon", "Dawn"; each written for one built-in level), then "MenuTheme".
std::vector<TrackDesign> MusicDesigns();
// The design of that name; throws std::out_of_range when there is none.
TrackDesign FindDesign(const std::string& name);

}  // namespace vantorra::synth
