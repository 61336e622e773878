// The music: reproducible, on the beat, loud enough but never clipped, shaped into sections, and
// the menu theme loops without a seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "audio_analysis.h"
#include "synth/compose.h"
#include "synth/dsp.h"

namespace vantorra::synth {
namespace {

using testing::Mid;
using testing::RmsDb;

constexpr int kRate = 32000;

SectionSpan Nth(const TrackDesign& design, SectionKind kind, int nth = 0) {
    for (const SectionSpan& span : SectionTimes(design)) {
        if (span.kind == kind && nth-- == 0) return span;
    }
    ADD_FAILURE() << design.name << " lacks a section of kind " << static_cast<int>(kind);
    return {kind, 0.0, 0.0};
}

StereoBuffer Excerpt(const Song& song, double fromSeconds, double seconds,
                     const RenderOptions& options = {}) {
    return RenderSong(song, std::llround(fromSeconds * song.sampleRate),
                      std::llround(seconds * song.sampleRate), options);
}

std::vector<TrackDesign> LevelDesigns() {
    std::vector<TrackDesign> designs = MusicDesigns();
    designs.erase(
        std::remove_if(designs.begin(), designs.end(), [](const TrackDesign& d) { return d.loops; }),
        designs.end());
    return designs;
}

bool SameSamples(const StereoBuffer& a, const StereoBuffer& b) {
    return a.left.size() == b.left.size() && a.right.size() == b.right.size() &&
           std::memcmp(a.left.data(), b.left.data(), a.left.size() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.right.size() * sizeof(float)) == 0;
}

TEST(MusicCatalogue, HasTheSixLevelTracksAndTheMenuTheme) {
    const std::vector<TrackDesign> designs = MusicDesigns();
    ASSERT_EQ(designs.size(), 7u);
    const struct {
        const char* name;
        double bpm, seconds;
        bool loops;
    } expected[] = {{"Pulse", 150, 140, false}, {"Depths", 60, 118, false}, {"Ascend", 100, 116, false},
                    {"Drift", 75, 108, false},  {"Neon", 120, 94, false},   {"Dawn", 600.0 / 7.0, 90, false},
                    {"MenuTheme", 96, 60, true}};
    for (size_t i = 0; i < designs.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(designs[i].name, expected[i].name);
        EXPECT_EQ(designs[i].bpm, expected[i].bpm);
        EXPECT_EQ(designs[i].loops, expected[i].loops);
        const Song song = ComposeSong(designs[i], kRate);
        EXPECT_EQ(song.lengthFrames, std::llround(expected[i].seconds * kRate));
    }
    // A loop must hold whole bars, or the beat would stumble at the seam.
    const TrackDesign menu = FindDesign("MenuTheme");
    const double bars = menu.lengthSeconds / (4.0 * 60.0 / menu.bpm);
    EXPECT_EQ(bars, std::round(bars));
    EXPECT_THROW(FindDesign("Nope"), std::out_of_range);
}

TEST(MusicCatalogue, LevelTracksDifferInTempoAndPutTheirBeatsOnWholeCells) {
    // At the player's rise of 5 units a second a beat spans 300 / bpm units: every beat or every
    // second beat of each level track lands on a whole cell, and no two tracks share a tempo.
    std::vector<double> tempos;
    for (const TrackDesign& design : LevelDesigns()) {
        SCOPED_TRACE(design.name);
        const double cellsPerBeat = 300.0 / design.bpm;
        const bool whole = std::fabs(cellsPerBeat - std::round(cellsPerBeat)) < 1e-9 ||
                           std::fabs(2 * cellsPerBeat - std::round(2 * cellsPerBeat)) < 1e-9;
        EXPECT_TRUE(whole) << cellsPerBeat << " cells a beat";
        EXPECT_EQ(std::find(tempos.begin(), tempos.end(), design.bpm), tempos.end());
        tempos.push_back(design.bpm);
        EXPECT_GE(design.lengthSeconds, 60.0);
        EXPECT_LE(design.lengthSeconds, 150.0);
        // Sections begin on bars, one after the other, and the last ends with the track.
        const std::vector<SectionSpan> spans = SectionTimes(design);
        const double bar = 4 * 60.0 / design.bpm;
        ASSERT_FALSE(spans.empty());
        EXPECT_EQ(spans.front().start, 0.0);
        EXPECT_EQ(spans.back().end, design.lengthSeconds);
        for (size_t k = 1; k < spans.size(); ++k) {
            EXPECT_EQ(spans[k].start, spans[k - 1].end);
            EXPECT_NEAR(spans[k].start / bar, std::round(spans[k].start / bar), 1e-9);
        }
    }
}

TEST(Composition, EveryPitchedNoteIsInTheKeyAndPadsSpellTheChords) {
    constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    for (const TrackDesign& design : MusicDesigns()) {
        SCOPED_TRACE(design.name);
        const Song song = ComposeSong(design, kRate);
        auto pitchClass = [&](float note) {
            return ((static_cast<int>(note) - design.tonic) % 12 + 12) % 12;
        };
        const double bar = 4 * 60.0 / design.bpm;
        std::vector<std::vector<int>> padsPerBar(static_cast<size_t>(std::ceil(design.lengthSeconds / bar)));
        for (const NoteEvent& event : song.events) {
            if (IsDrum(event.patch) || event.patch == Patch::Riser) continue;
            EXPECT_NE(std::find(std::begin(kMinor), std::end(kMinor), pitchClass(event.note)),
                      std::end(kMinor))
                << "note " << event.note << " at " << event.start;
            if (event.patch == Patch::Pad) {
                // A chord repeated in the next bar is held on: one note covers both bars.
                const auto first = std::llround(event.start / bar),
                           last = std::llround((event.start + event.length) / bar);
                for (auto b = first; b < last; ++b)
                    padsPerBar[static_cast<size_t>(b)].push_back(pitchClass(event.note));
            }
        }
        // Each bar's pad sounds the triad on the bar's degree of the progression, root doubled below.
        int barsWithPads = 0;
        for (size_t b = 0; b < padsPerBar.size(); ++b) {
            if (padsPerBar[b].empty()) continue;
            ++barsWithPads;
            const int degree = design.progression[b % design.progression.size()];
            std::vector<int> triad;
            for (int step : {0, 2, 4}) triad.push_back(kMinor[(degree + step) % 7]);
            std::vector<int> played = padsPerBar[b];
            std::sort(played.begin(), played.end());
            played.erase(std::unique(played.begin(), played.end()), played.end());
            std::sort(triad.begin(), triad.end());
            EXPECT_EQ(played, triad) << "bar " << b;
        }
        EXPECT_GT(barsWithPads, static_cast<int>(padsPerBar.size()) * 3 / 4);
    }
}

TEST(SongRender, IsReproducibleAndExcerptsMatchTheWhole) {
    for (const TrackDesign& design : MusicDesigns()) {
        SCOPED_TRACE(design.name);
        const double from = Nth(design, design.loops ? SectionKind::Calm : SectionKind::Drop).start - 0.5;
        const StereoBuffer first = Excerpt(ComposeSong(design, kRate), from, 1.5);
        const StereoBuffer second = Excerpt(ComposeSong(design, kRate), from, 1.5);
        EXPECT_TRUE(SameSamples(first, second));
        EXPECT_GT(RmsDb(Mid(first)), -40.0);

        // A longer render around it holds exactly the same samples for the same stretch.
        const StereoBuffer longer = Excerpt(ComposeSong(design, kRate), from - 1.0, 3.5);
        const auto offset = static_cast<std::ptrdiff_t>(kRate);
        StereoBuffer inner;
        inner.left.assign(longer.left.begin() + offset, longer.left.begin() + offset + first.Frames());
        inner.right.assign(longer.right.begin() + offset, longer.right.begin() + offset + first.Frames());
        EXPECT_TRUE(SameSamples(first, inner));
    }
}

TEST(SongRender, KickLandsOnEveryBeatOfTheTempoGrid) {
    for (const TrackDesign& design : MusicDesigns()) {
        SCOPED_TRACE(design.name);
        const Song song = ComposeSong(design, kRate);
        const double beat = 60.0 / design.bpm;
        const SectionSpan section = Nth(design, design.loops ? SectionKind::Calm : SectionKind::Drop);
        RenderOptions kickOnly;
        kickOnly.soloPatch = true;
        kickOnly.solo = Patch::Kick;
        // From half a beat before the section (the silent beat before a drop) over 16 beats.
        const double from = section.start - beat / 2;
        const std::vector<double> onsets =
            testing::Onsets(Mid(Excerpt(song, from, 16 * beat, kickOnly)), kRate);
        ASSERT_EQ(onsets.size(), 16u);
        for (size_t k = 0; k < onsets.size(); ++k) {
            // Measured on the song's own clock: beat n sits at n * 60 / bpm from the start.
            const double beatsFromStart = (from + onsets[k]) / beat;
            EXPECT_NEAR(beatsFromStart, std::round(beatsFromStart), 0.003 / beat) << "onset " << k;
            if (k > 0) {
                EXPECT_NEAR(onsets[k] - onsets[k - 1], beat, 0.0015) << "onset " << k;
            }
        }
    }
}

TEST(SongRender, TheBeatOwnsTheLowEndOfTheMix) {
    for (const TrackDesign& design : LevelDesigns()) {
        SCOPED_TRACE(design.name);
        const Song song = ComposeSong(design, kRate);
        const double beat = 60.0 / design.bpm;
        // Four bars into the drop (past the impact's boom).
        const double from = Nth(design, SectionKind::Drop).start + 16 * beat;
        const std::vector<float> low = testing::LowPass(Mid(Excerpt(song, from, 16 * beat)), 150.0f, kRate);
        // The low end right after each beat against right after each off-beat.
        std::vector<float> onBeat, offBeat;
        for (int k = 0; k < 16; ++k) {
            for (auto [phase, into] : {std::pair{0.0, &onBeat}, std::pair{0.5, &offBeat}}) {
                const auto part = testing::Slice(low, (k + phase) * beat, (k + phase) * beat + 0.06, kRate);
                into->insert(into->end(), part.begin(), part.end());
            }
        }
        EXPECT_GT(RmsDb(onBeat), RmsDb(offBeat) + 5.0);
    }
}

TEST(SongRender, StaysBelowFullScaleWithoutBeingSquashed) {
    for (const TrackDesign& design : MusicDesigns()) {
        SCOPED_TRACE(design.name);
        const Song song = ComposeSong(design, kRate);
        // The densest stretches: the drops (the menu theme's fullest part for the loop).
        for (int nth : {0, 1}) {
            const SectionSpan loud =
                design.loops ? Nth(design, SectionKind::Calm) : Nth(design, SectionKind::Drop, nth);
            const StereoBuffer mix = Excerpt(song, loud.start, 6.0);
            EXPECT_LE(testing::Peak(mix), kSoftClipCeiling);
            int64_t shaped = 0;
            for (const auto* channel : {&mix.left, &mix.right}) {
                for (float v : *channel) shaped += std::fabs(v) > kSoftClipKnee ? 1 : 0;
            }
            EXPECT_LT(static_cast<double>(shaped) / static_cast<double>(2 * mix.Frames()), 0.001);
            const double rms = RmsDb(Mid(mix));
            EXPECT_GT(rms, design.loops ? -22.0 : -16.0);
            EXPECT_LT(rms, -9.0);
        }
    }
}

TEST(SongRender, SectionsShapeTheTrack) {
    for (const TrackDesign& design : LevelDesigns()) {
        SCOPED_TRACE(design.name);
        const Song song = ComposeSong(design, kRate);
        const double bar = 4 * 60.0 / design.bpm;
        auto mid = [&](const SectionSpan& span, double offset, double seconds) {
            return Mid(Excerpt(song, span.start + offset, seconds));
        };
        const SectionSpan intro = Nth(design, SectionKind::Intro), drop = Nth(design, SectionKind::Drop);
        const SectionSpan brk = Nth(design, SectionKind::Break), build = Nth(design, SectionKind::Build);
        const auto dropMix = mid(drop, 0.0, 2 * bar);
        // The intro opens quietly; the break drops the kick and bass but keeps playing.
        EXPECT_LT(RmsDb(mid(intro, 0.0, bar)), RmsDb(dropMix) - 6.0);
        const auto breakMix = mid(brk, bar, 2 * bar);
        EXPECT_LT(RmsDb(testing::LowPass(breakMix, 90.0f, kRate)),
                  RmsDb(testing::LowPass(dropMix, 90.0f, kRate)) - 12.0);
        EXPECT_GT(RmsDb(breakMix), RmsDb(dropMix) - 12.0);
        // The build opens up: more top end at its end than at its start.
        const double buildBars = (build.end - build.start) / bar;
        const auto early = testing::HighPass(mid(build, 0.0, bar), 4000.0f, kRate);
        const auto late = testing::HighPass(mid(build, (buildBars - 2) * bar, bar), 4000.0f, kRate);
        EXPECT_GT(RmsDb(late), RmsDb(early) + 3.0);
        // The last beat before the drop is a breath: far quieter than the drop's first beat.
        const double beat = bar / 4;
        EXPECT_LT(RmsDb(Mid(Excerpt(song, drop.start - beat + 0.05, beat - 0.1))),
                  RmsDb(Mid(Excerpt(song, drop.start, beat))) - 6.0);
        // The end fades to silence.
        EXPECT_LT(RmsDb(Mid(Excerpt(song, design.lengthSeconds - 0.01, 0.01))), -60.0);
    }
}

TEST(SongRender, MenuThemeLoopsWithoutASeam) {
    const TrackDesign design = FindDesign("MenuTheme");
    const Song looped = ComposeSong(design, kRate);
    // The same notes played twice in a row without looping: its second pass is what a listener
    // hears after the loop point, including the tails that ring over from the first pass.
    Song twice = looped;
    twice.loops = false;
    twice.fadeOutSeconds = 0.0;
    twice.lengthFrames = 2 * looped.lengthFrames;
    for (NoteEvent event : looped.events) {
        event.start += looped.LengthSeconds();
        twice.events.push_back(event);
    }
    const StereoBuffer start = RenderSong(looped, 0, 2 * kRate);
    const StereoBuffer continued = RenderSong(twice, looped.lengthFrames, 2 * kRate);
    ASSERT_EQ(start.Frames(), continued.Frames());
    float largest = 0.0f;
    for (size_t i = 0; i < start.left.size(); ++i) {
        largest = std::max({largest, std::fabs(start.left[i] - continued.left[i]),
                            std::fabs(start.right[i] - continued.right[i])});
    }
    EXPECT_LT(largest, 1e-4f);
    // And something does ring over the seam (otherwise the check above proves nothing).
    EXPECT_GT(RmsDb(Mid(RenderSong(looped, 0, kRate / 10))), -50.0);
}

}  // namespace
}  // namespace vantorra::synth
