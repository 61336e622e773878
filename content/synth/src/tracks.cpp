// The game's music: one track for each built-in level, then the menu theme. Every level track is
// written for its level: the player rises 5 units a second, so a beat of the track spans 300 / bpm
// units of the course, and the sections below are the course's stretches (a mode switch, colour
// change or zoom sits where a section begins). The tempos put the beats on whole cells of the
// course: every beat at 150, 100, 75 and 60 bpm (2, 3, 4 and 5 cells), every second beat at 120 and
// 600/7 bpm (5 and 7 cells). The menu theme is a whole number of bars long so that it loops without
// a seam.

#include <stdexcept>

#include "synth/compose.h"

namespace vantorra::synth {
namespace {

using K = SectionKind;

// "First Light": a warm, laid-back sunrise at 600/7 bpm (7 cells every two beats).
TrackDesign Dawn() {
    TrackDesign d;
    d.name = "Dawn";
    d.bpm = 600.0 / 7.0;
    d.lengthSeconds = 90.0;
    d.tonic = 62;                  // D minor, leaning on its relative major
    d.progression = {2, 6, 5, 6};  // III - VII - VI - VII
    d.bass = BassStyle::Sustained;
    d.arpeggio = {0, 1, 2, 3, 2, 1};
    d.arpeggioEighths = true;
    d.leadPatch = Patch::Bell;
    d.halfTimeClap = true;
    d.melodyA = {{0, 4, 2}, {4, 2, 3}, {6, 2, 4}, {8, 8, 3}, {16, 4, 2}, {20, 4, 1}, {24, 8, 2}};
    d.melodyB = {{0, 6, 4}, {6, 2, 5}, {8, 8, 4}, {16, 4, 3}, {20, 4, 2}, {24, 8, 1}};
    d.sections = {{K::Intro, 4}, {K::Groove, 4}, {K::Build, 4}, {K::Drop, 8},
                  {K::Break, 3}, {K::Build, 2},  {K::Drop, 4},  {K::Outro, 8}};
    d.duckDepth = 0.3f;
    d.brightness = 0.5f;
    d.masterGain = 0.55f;
    d.seed = 0x44415750;
    return d;
}

// "Neon Ascent": bright synth-pop drive at 120 bpm (5 cells every two beats).
TrackDesign Neon() {
    TrackDesign d;
    d.name = "Neon";
    d.bpm = 120.0;
    d.lengthSeconds = 94.0;
    d.tonic = 57;                  // A minor
    d.progression = {0, 5, 2, 6};  // i - VI - III - VII
    d.bass = BassStyle::OctaveEighths;
    d.arpeggio = {0, 1, 2, 3, 4, 3, 2, 1};
    d.melodyA = {{0, 3, 4},  {3, 3, 3},  {6, 2, 2},  {8, 4, 1},  {12, 4, 2},
                 {16, 3, 3}, {19, 3, 4}, {22, 2, 3}, {24, 6, 2}, {30, 2, 1}};
    d.melodyB = {{0, 2, 2},  {2, 2, 3},  {4, 4, 4},  {8, 2, 3}, {10, 2, 2},
                 {12, 4, 1}, {16, 6, 2}, {22, 2, 1}, {24, 8, 0}};
    d.sections = {{K::Intro, 4}, {K::Groove, 4},  {K::Build, 5}, {K::Drop, 8},
                  {K::Break, 4}, {K::Groove, 2},  {K::Calm, 2},  {K::Build, 4},
                  {K::Drop, 4},  {K::Ambient, 3}, {K::Outro, 8}};
    d.duckDepth = 0.5f;
    d.brightness = 0.6f;
    d.masterGain = 0.55f;
    d.seed = 0x4E454F4E;
    return d;
}

// The garden of mirrors and lines: a floating, dreamy piece at 75 bpm (4 cells a beat).
TrackDesign Drift() {
    TrackDesign d;
    d.name = "Drift";
    d.bpm = 75.0;
    d.lengthSeconds = 108.0;
    d.tonic = 55;                              // G minor
    d.progression = {0, 0, 3, 3, 6, 6, 2, 2};  // i - iv - VII - III, two bars each
    d.bass = BassStyle::Sustained;
    d.arpeggio = {0, 2, 4, 1, 3, 5};
    d.leadPatch = Patch::Bell;
    d.melodyA = {{0, 3, 2}, {3, 3, 4}, {6, 4, 3}, {12, 4, 2}, {16, 3, 1}, {19, 3, 2}, {22, 6, 4}, {28, 4, 3}};
    d.melodyB = {{2, 2, 4}, {4, 2, 5}, {6, 6, 4}, {12, 4, 2}, {18, 2, 3}, {20, 2, 2}, {22, 6, 1}, {28, 4, 0}};
    d.sections = {{K::Intro, 4}, {K::Groove, 4}, {K::Build, 4}, {K::Drop, 8},
                  {K::Break, 4}, {K::Build, 2},  {K::Drop, 4},  {K::Outro, 8}};
    d.duckDepth = 0.4f;
    d.brightness = 0.5f;
    d.masterGain = 0.55f;
    d.seed = 0x44524946;
    return d;
}

// The forge in the sky: an anthem of long melodies at 100 bpm (3 cells a beat).
TrackDesign Ascend() {
    TrackDesign d;
    d.name = "Ascend";
    d.bpm = 100.0;
    d.lengthSeconds = 116.0;
    d.tonic = 60;                  // C minor
    d.progression = {5, 6, 0, 2};  // VI - VII - i - III
    d.bass = BassStyle::Offbeat;
    d.arpeggio = {0, 1, 2, 3, 4, 5, 4, 3};
    d.melodyA = {{0, 6, 2}, {6, 2, 3}, {8, 8, 4}, {16, 6, 3}, {22, 2, 2}, {24, 8, 1}};
    d.melodyB = {{0, 4, 4}, {4, 4, 5}, {8, 8, 6}, {16, 4, 5}, {20, 4, 4}, {24, 8, 3}};
    d.sections = {{K::Intro, 4},  {K::Groove, 4}, {K::Build, 4}, {K::Drop, 8}, {K::Break, 4},
                  {K::Groove, 4}, {K::Calm, 2},   {K::Build, 4}, {K::Drop, 8}, {K::Outro, 8}};
    d.duckDepth = 0.45f;
    d.brightness = 0.65f;
    d.masterGain = 0.55f;
    d.seed = 0x41534345;
    return d;
}

// The deep water of the two worlds: a slow, heavy, dark piece at 60 bpm (5 cells a beat).
TrackDesign Depths() {
    TrackDesign d;
    d.name = "Depths";
    d.bpm = 60.0;
    d.lengthSeconds = 118.0;
    d.tonic = 52;                  // E minor, low
    d.progression = {0, 5, 3, 4};  // i - VI - iv - v
    d.bass = BassStyle::Rolling;
    d.arpeggio = {0, 2, 1, 2, 3, 2, 1, 2};
    d.melodyA = {{0, 8, 2}, {8, 4, 1}, {12, 4, 0}, {16, 8, 2}, {24, 4, 3}, {28, 4, 2}};
    d.melodyB = {{0, 4, 4}, {4, 4, 3}, {8, 8, 2}, {16, 6, 1}, {22, 2, 2}, {24, 8, 0}};
    d.sections = {{K::Intro, 2}, {K::Groove, 4}, {K::Build, 3}, {K::Drop, 8},
                  {K::Break, 3}, {K::Build, 2},  {K::Drop, 4},  {K::Outro, 4}};
    d.duckDepth = 0.55f;
    d.brightness = 0.45f;
    d.masterGain = 0.58f;
    d.seed = 0x44455054;
    return d;
}

// The last climb: driving and relentless at 150 bpm (2 cells a beat).
TrackDesign Pulse() {
    TrackDesign d;
    d.name = "Pulse";
    d.bpm = 150.0;
    d.lengthSeconds = 140.0;
    d.tonic = 53;                  // F minor
    d.progression = {0, 6, 5, 6};  // i - VII - VI - VII
    d.bass = BassStyle::Rolling;
    d.arpeggio = {0, 2, 1, 3};
    d.melodyA = {{0, 2, 3},  {3, 2, 3},  {6, 2, 4},  {8, 2, 3},  {10, 2, 2}, {12, 2, 1},
                 {14, 2, 2}, {16, 2, 3}, {19, 2, 3}, {22, 2, 5}, {24, 4, 4}, {28, 4, 2}};
    d.melodyB = {{0, 4, 4},  {4, 2, 3},  {6, 2, 2},  {8, 4, 3},  {12, 4, 1},
                 {16, 2, 2}, {18, 2, 3}, {20, 4, 4}, {24, 4, 5}, {28, 4, 3}};
    d.sections = {{K::Intro, 4},  {K::Groove, 8}, {K::Build, 4}, {K::Drop, 8}, {K::Break, 4},
                  {K::Groove, 4}, {K::Calm, 4},   {K::Build, 4}, {K::Drop, 8}, {K::Break, 4},
                  {K::Groove, 4}, {K::Build, 4},  {K::Drop, 12}, {K::Outro, 8}};
    d.duckDepth = 0.6f;
    d.brightness = 0.7f;
    d.masterGain = 0.55f;
    d.seed = 0x50554C53;
    return d;
}

TrackDesign MenuTheme() {
    TrackDesign d;
    d.name = "MenuTheme";
    d.bpm = 96.0;  // 24 bars = exactly 60 s
    d.lengthSeconds = 60.0;
    d.loops = true;
    d.tonic = 52;  // E minor
    d.progression = {0, 0, 5, 5, 2, 2, 6, 6};
    d.bass = BassStyle::Sustained;
    d.arpeggio = {0, 1, 2, 4, 2, 1};
    d.arpeggioEighths = true;
    d.melodyA = {{0, 8, 2}, {8, 4, 3}, {12, 4, 4}, {16, 12, 3}, {28, 4, 2}};
    d.melodyB = {{0, 6, 4}, {6, 2, 3}, {8, 8, 2}, {16, 8, 1}, {24, 8, 2}};
    d.sections = {{K::Ambient, 8}, {K::Calm, 16}};
    d.duckDepth = 0.25f;
    d.brightness = 0.45f;
    d.masterGain = 0.85f;
    d.seed = 0x4D454E55;
    return d;
}

}  // namespace

// The longest first: the editor starts a new level with the first track, and a long one leaves the
// most room.
std::vector<TrackDesign> MusicDesigns() {
    return {Pulse(), Depths(), Ascend(), Drift(), Neon(), Dawn(), MenuTheme()};
}

TrackDesign FindDesign(const std::string& name) {
    for (TrackDesign& design : MusicDesigns()) {
        if (design.name == name) return design;
    }
    throw std::out_of_range("no music named " + name);
}

}  // namespace vantorra::synth
