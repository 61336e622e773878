// The game's five pieces of music. Level tracks run 150 s at a fixed tempo; the menu theme is a
// whole number of bars long so that it loops without a seam.

#include <stdexcept>

#include "synth/compose.h"

namespace vantorra::synth {
namespace {

using K = SectionKind;

TrackDesign Neon() {
    TrackDesign d;
    d.name = "Neon";
    d.bpm = 128.0;
    d.tonic = 57;                  // A minor
    d.progression = {0, 5, 2, 6};  // i - VI - III - VII
    d.bass = BassStyle::OctaveEighths;
    d.arpeggio = {0, 1, 2, 3, 4, 3, 2, 1};
    d.melodyA = {{0, 3, 4},  {3, 3, 3},  {6, 2, 2},  {8, 4, 1},  {12, 4, 2},
                 {16, 3, 3}, {19, 3, 4}, {22, 2, 3}, {24, 6, 2}, {30, 2, 1}};
    d.melodyB = {{0, 2, 2},  {2, 2, 3},  {4, 4, 4},  {8, 2, 3}, {10, 2, 2},
                 {12, 4, 1}, {16, 6, 2}, {22, 2, 1}, {24, 8, 0}};
    d.sections = {{K::Intro, 8}, {K::Groove, 16}, {K::Build, 8}, {K::Drop, 16},
                  {K::Break, 8}, {K::Build, 4},   {K::Drop, 16}, {K::Outro, 4}};
    d.duckDepth = 0.5f;
    d.brightness = 0.6f;
    d.masterGain = 0.55f;
    d.seed = 0x4E454F4E;
    return d;
}

TrackDesign Pulse() {
    TrackDesign d;
    d.name = "Pulse";
    d.bpm = 140.0;
    d.tonic = 53;                  // F minor
    d.progression = {0, 6, 5, 6};  // i - VII - VI - VII
    d.bass = BassStyle::Rolling;
    d.arpeggio = {0, 2, 1, 3};
    d.melodyA = {{0, 2, 3},  {3, 2, 3},  {6, 2, 4},  {8, 2, 3},  {10, 2, 2}, {12, 2, 1},
                 {14, 2, 2}, {16, 2, 3}, {19, 2, 3}, {22, 2, 5}, {24, 4, 4}, {28, 4, 2}};
    d.melodyB = {{0, 4, 4},  {4, 2, 3},  {6, 2, 2},  {8, 4, 3},  {12, 4, 1},
                 {16, 2, 2}, {18, 2, 3}, {20, 4, 4}, {24, 4, 5}, {28, 4, 3}};
    d.sections = {{K::Intro, 4}, {K::Groove, 16}, {K::Build, 8}, {K::Drop, 16},
                  {K::Break, 8}, {K::Build, 8},   {K::Drop, 24}, {K::Outro, 4}};
    d.duckDepth = 0.6f;
    d.brightness = 0.7f;
    d.masterGain = 0.55f;
    d.seed = 0x50554C53;
    return d;
}

TrackDesign Ascend() {
    TrackDesign d;
    d.name = "Ascend";
    d.bpm = 120.0;
    d.tonic = 60;                  // C minor
    d.progression = {5, 6, 0, 2};  // VI - VII - i - III
    d.bass = BassStyle::Offbeat;
    d.arpeggio = {0, 1, 2, 3, 4, 5, 4, 3};
    d.melodyA = {{0, 6, 2}, {6, 2, 3}, {8, 8, 4}, {16, 6, 3}, {22, 2, 2}, {24, 8, 1}};
    d.melodyB = {{0, 4, 4}, {4, 4, 5}, {8, 8, 6}, {16, 4, 5}, {20, 4, 4}, {24, 8, 3}};
    d.sections = {{K::Intro, 8}, {K::Groove, 12}, {K::Build, 8}, {K::Drop, 16},
                  {K::Break, 8}, {K::Build, 4},   {K::Drop, 16}, {K::Outro, 4}};
    d.duckDepth = 0.45f;
    d.brightness = 0.65f;
    d.masterGain = 0.55f;
    d.seed = 0x41534345;
    return d;
}

TrackDesign Drift() {
    TrackDesign d;
    d.name = "Drift";
    d.bpm = 150.0;
    d.tonic = 55;                              // G minor
    d.progression = {0, 0, 3, 3, 6, 6, 2, 2};  // i - iv - VII - III, two bars each
    d.bass = BassStyle::Sustained;
    d.arpeggio = {0, 2, 4, 1, 3, 5};
    d.leadPatch = Patch::Bell;
    d.halfTimeClap = true;
    d.melodyA = {{0, 3, 2}, {3, 3, 4}, {6, 4, 3}, {12, 4, 2}, {16, 3, 1}, {19, 3, 2}, {22, 6, 4}, {28, 4, 3}};
    d.melodyB = {{2, 2, 4}, {4, 2, 5}, {6, 6, 4}, {12, 4, 2}, {18, 2, 3}, {20, 2, 2}, {22, 6, 1}, {28, 4, 0}};
    d.sections = {{K::Intro, 8}, {K::Groove, 16}, {K::Build, 8}, {K::Drop, 16},
                  {K::Break, 8}, {K::Build, 8},   {K::Drop, 24}, {K::Outro, 8}};
    d.duckDepth = 0.4f;
    d.brightness = 0.5f;
    d.masterGain = 0.55f;
    d.seed = 0x44524946;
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

std::vector<TrackDesign> MusicDesigns() { return {Neon(), Pulse(), Ascend(), Drift(), MenuTheme()}; }

TrackDesign FindDesign(const std::string& name) {
    for (TrackDesign& design : MusicDesigns()) {
        if (design.name == name) return design;
    }
    throw std::out_of_range("no music named " + name);
}

}  // namespace vantorra::synth
