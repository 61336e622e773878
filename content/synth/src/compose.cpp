// The arranger. Each bar is planned from its section (what plays, how bright), then the parts write
// their notes for that bar. The parts are conventional dance-music writing: four-on-the-floor kick,
// claps on two and four, off-beat hats, a bass line on the chord root, a chord pad, an arpeggio over
// the chord tones, and a lead phrase that follows the chords.

#include "synth/compose.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "synth/dsp.h"

namespace vantorra::synth {
namespace {

constexpr int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
// Scale steps from the chord's root to its root, third and fifth.
constexpr int kTriad[3] = {0, 2, 4};

// Rounds down where plain division rounds towards zero, so notes below the tonic land in the
// octave below. With a = -1 and b = 7 it gives -1, and PositiveMod gives 6. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int PositiveMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// The MIDI note of a scale degree counted from the tonic (degrees past 6 climb octaves).
int DegreeNote(int tonic, int degree) {
    // With tonic 57, degree 9 is one octave plus step 2: 57 + 12 + 3 = 72. Degree -1 is 57 - 12 +
    // 10 = 55.
    return tonic + 12 * FloorDiv(degree, 7) + kMinorScale[PositiveMod(degree, 7)];
}

// Puts `note` into the octave that places it in [low, low + 12).
int IntoRange(int note, int low) { return low + PositiveMod(note - low, 12); }

// What one bar plays and how loud and bright. Every part is off by default, so a section kind only
// names what it wants.
struct BarPlan {
    bool kick = false, clap = false, hats = false, hats16 = false, openHats = false;
    bool bass = false, pads = false, arp = false, lead = false, bells = false;
    bool snareRoll = false, riser = false, impact = false, fill = false;
    bool silentLastBeat = false;
    float kickVelocity = 1.0f;
    float padBrightness = 0.4f, arpBrightness = 0.4f, bassBrightness = 0.4f;
    float arpVelocity = 0.7f, padVelocity = 0.8f, partVelocity = 1.0f;
    float rollProgress = 0.0f;  // 0..1 through the build
    int sectionBars = 1;
};

// `bar` counts from the start of the section, not of the song. Progress runs from 0 in the first
// bar to 1 in the last, and a one-bar section counts as finished at 1.
BarPlan PlanBar(SectionKind kind, int bar, int bars) {
    BarPlan plan;
    plan.sectionBars = bars;
    const float progress = bars > 1 ? static_cast<float>(bar) / static_cast<float>(bars - 1) : 1.0f;
    const bool phraseEnd = bar % 8 == 7;
    switch (kind) {
        case SectionKind::Intro:
            plan.pads = plan.arp = true;
            plan.padBrightness = 0.2f + 0.25f * progress;
            plan.arpBrightness = 0.05f + 0.4f * progress;
            // An 8-bar intro brings in kick and hats from bar 4 on.
            plan.kick = plan.hats = bar >= bars / 2;
            plan.kickVelocity = 0.85f;
            break;
        case SectionKind::Groove:
            plan.kick = plan.clap = plan.hats = plan.bass = plan.pads = plan.arp = true;
            plan.padBrightness = 0.45f;
            plan.arpBrightness = 0.4f + 0.15f * progress;
            plan.bassBrightness = 0.35f;
            plan.fill = phraseEnd;
            break;
        case SectionKind::Build:
            plan.pads = plan.arp = plan.snareRoll = plan.hats = true;
            // The kick drops out for the whole last bar, while bass and clap already stop at the
            // halfway point, thinning the beat under the roll.
            plan.kick = bar < bars - 1;
            plan.bass = bar < bars / 2;
            plan.clap = bar < bars / 2;
            // Set in the first bar only, because the riser is a single note spanning the section.
            plan.riser = bar == 0;
            plan.padBrightness = 0.5f + 0.3f * progress;
            plan.arpBrightness = 0.45f + 0.55f * progress;
            plan.bassBrightness = 0.4f + 0.3f * progress;
            plan.rollProgress = progress;
            plan.silentLastBeat = bar == bars - 1;
            break;
        case SectionKind::Drop:
            plan.kick = plan.clap = plan.hats = plan.hats16 = plan.openHats = true;
            plan.bass = plan.pads = plan.arp = plan.lead = true;
            plan.impact = bar == 0;
            plan.padBrightness = 0.75f;
            plan.arpBrightness = 0.8f;
            plan.bassBrightness = 0.7f;
            plan.arpVelocity = 0.6f;
            plan.fill = phraseEnd;
            break;
        case SectionKind::Break:
            plan.pads = plan.arp = plan.bells = true;
            plan.padBrightness = 0.4f;
            plan.arpBrightness = 0.25f + 0.2f * progress;
            plan.arpVelocity = 0.9f;
            plan.padVelocity = 1.6f;
            plan.partVelocity = 1.3f;
            break;
        case SectionKind::Outro:
            plan.kick = plan.hats = plan.bass = plan.pads = true;
            plan.arp = bar < bars / 2;
            plan.padBrightness = 0.4f - 0.2f * progress;
            plan.arpBrightness = 0.3f;
            plan.bassBrightness = 0.3f;
            plan.partVelocity = 1.0f - 0.4f * progress;
            break;
        case SectionKind::Ambient:
            plan.pads = plan.bells = true;
            plan.padBrightness = 0.3f;
            plan.padVelocity = 1.4f;
            plan.partVelocity = 1.1f;
            break;
        case SectionKind::Calm:
            plan.kick = plan.hats = plan.bass = plan.pads = plan.arp = plan.bells = true;
            plan.kickVelocity = 0.5f;
            plan.padBrightness = 0.3f;
            plan.arpBrightness = 0.25f;
            plan.bassBrightness = 0.15f;
            plan.arpVelocity = 0.5f;
            plan.partVelocity = 0.75f;
            break;
    }
    return plan;
}

// Writes the parts of one bar at a time into the song's event list. Positions are kept in beats
// and become seconds in Time(). Bars must come in ascending order, since a pad may be held over
// from the bar before. The parts share one random stream, so changing their order or adding a draw
// alters the velocities of later humanized notes.
class Arranger {
   public:
    // Keeps references to the design and the song, so both must outlive the arranger.
    Arranger(const TrackDesign& design, Song& song)
        : design_(design), song_(song), beat_(60.0 / design.bpm), random_(MixSeed(design.seed, 0xA11A)) {}

    void WriteBar(int bar, const BarPlan& plan) {
        const double barStart = bar * 4.0;
        barStart_ = barStart;
        // The beat from which Add refuses notes. In an ordinary bar that is the bar's end, so
        // echoes reaching into the next bar are dropped as well. It has to be set before any part
        // runs.
        silentFrom_ = plan.silentLastBeat ? barStart + 3.0 : barStart + 4.0;
        const int degree = Degree(bar);
        if (plan.kick) Kick(plan);
        if (plan.clap) Clap(plan);
        if (plan.hats) Hats(plan);
        if (plan.fill) Fill();
        if (plan.snareRoll) SnareRoll(plan);
        if (plan.riser) Riser(plan.sectionBars);
        if (plan.impact) Add({Patch::Impact, Time(barStart), 0.01, 0.0f, 1.0f, 0.0f, 0.5f});
        if (plan.bass) Bass(degree, plan);
        if (plan.pads) Pads(degree, plan);
        if (plan.arp) Arpeggio(bar, plan);
        // The melody is shared: the lead plays it one octave above the tonic, the bells two
        // octaves above and softer.
        if (plan.lead) Phrase(bar, design_.leadPatch, design_.tonic + 12, 0.8f * plan.partVelocity, plan);
        if (plan.bells) Phrase(bar, Patch::Bell, design_.tonic + 24, 0.55f * plan.partVelocity, plan);
    }

   private:
    double Time(double beats) const { return beats * beat_; }
    int Degree(int bar) const {
        const auto& chords = design_.progression;
        return chords.empty() ? 0 : chords[static_cast<size_t>(bar) % chords.size()];
    }
    // The MIDI note of chord tone `tone` of the chord on `degree`, counted up from `base`'s octave.
    int ChordTone(int degree, int tone, int base) const {
        // Example with base 57, degree 5 and tone 4: octave 1 and the third, so scale degree 5 + 2
        // + 7 = 14, which is note 81. On degree 0, tone -1 is the fifth below the root, note 52.
        const int octave = FloorDiv(tone, 3);
        const int noteDegree = degree + kTriad[PositiveMod(tone, 3)] + 7 * octave;
        return DegreeNote(base, noteDegree);
    }
    // Only ever lowers the level: 0.9 with amount 0.1 ends up between 0.81 and 0.9.
    float Humanize(float velocity, float amount) { return velocity * (1.0f - amount * random_.NextFloat()); }

    // Adds a note unless it starts in the silent beat before a drop.
    void Add(const NoteEvent& event) {
        // The small tolerance makes a note meant to start exactly on the limit count as being past
        // it despite rounding.
        if (event.patch != Patch::Riser && event.start >= Time(silentFrom_) - 1e-9) return;
        song_.events.push_back(event);
    }
    // Adds a note and its dotted-eighth echoes, bouncing between the sides and growing darker.
    void AddWithEcho(NoteEvent event, int repeats, float feedback) {
        Add(event);
        // A centred note echoes at 0.45 and then -0.45; a note already to one side echoes first on
        // the opposite one.
        float pan = event.pan == 0.0f ? 0.45f : -event.pan;
        for (int i = 0; i < repeats; ++i) {
            event.start += Time(0.75);
            event.velocity *= feedback;
            event.brightness *= 0.7f;
            event.pan = pan;
            pan = -pan;
            Add(event);
        }
    }

    // Drum gates are plain seconds, unlike the pitched parts, whose lengths scale with the tempo.
    void Kick(const BarPlan& plan) {
        for (int beat = 0; beat < 4; ++beat) {
            Add({Patch::Kick, Time(barStart_ + beat), 0.05, 0.0f, plan.kickVelocity * plan.partVelocity, 0.0f,
                 0.5f});
        }
    }
    void Clap(const BarPlan& plan) {
        // Beats count from 0, so these are the second and fourth; halfTimeClap keeps only the
        // latter.
        for (int beat : {1, 3}) {
            if (design_.halfTimeClap && beat == 1) continue;
            Add({Patch::Clap, Time(barStart_ + beat), 0.05, 0.0f, Humanize(0.9f, 0.1f) * plan.partVelocity,
                 0.05f, 0.5f});
        }
    }
    void Hats(const BarPlan& plan) {
        for (int step = 0; step < 16; ++step) {
            // Steps 2, 6, 10 and 14, midway between the beats. They carry an open or a closed hat,
            // never both. hats16 adds quiet closed hats on the odd steps, and the beats themselves
            // stay free for the kick.
            const bool offbeat = step % 4 == 2;
            const double at = barStart_ + step * 0.25;
            if (offbeat && plan.openHats) {
                Add({Patch::OpenHat, Time(at), 0.05, 0.0f, Humanize(0.75f, 0.15f) * plan.partVelocity, 0.2f,
                     0.6f});
            } else if (offbeat) {
                Add({Patch::ClosedHat, Time(at), 0.03, 0.0f, Humanize(0.9f, 0.15f) * plan.partVelocity, 0.2f,
                     0.6f});
            } else if (plan.hats16 && step % 4 != 0) {
                Add({Patch::ClosedHat, Time(at), 0.02, 0.0f, Humanize(0.45f, 0.3f) * plan.partVelocity,
                     -0.25f, 0.8f});
            }
        }
    }
    void Fill() {
        // The three sixteenths after the last beat, rising in velocity: 0.35, 0.47, 0.59.
        for (int step : {13, 14, 15}) {
            Add({Patch::Snare, Time(barStart_ + step * 0.25), 0.05, 0.0f, 0.35f + 0.12f * (step - 13), -0.1f,
                 0.5f});
        }
    }
    // Quarters, then eighths, then sixteenths, rising in level towards the drop.
    void SnareRoll(const BarPlan& plan) {
        // In an 8-bar build, bars 0 to 2 get quarters, bars 3 and 4 eighths and the rest
        // sixteenths. In the last bar Add cuts the roll off at beat 3, leaving 12 hits.
        const double step = plan.rollProgress < 0.34f ? 1.0 : plan.rollProgress < 0.67f ? 0.5 : 0.25;
        for (double at = 0.0; at < 4.0 - 1e-9; at += step) {
            // Progress is fixed within a bar, so the position in the bar is added to keep the
            // level climbing between bar lines. The cap holds velocity to 0.85 at most.
            const float rise = plan.rollProgress + static_cast<float>(at / 16.0);
            Add({Patch::Snare, Time(barStart_ + at), 0.05, 0.0f, 0.25f + 0.6f * std::min(rise, 1.0f), 0.0f,
                 0.5f});
        }
    }
    // A noise sweep across the whole build, ending where the silent beat begins.
    void Riser(int bars) {
        // Runs from the first bar of the build: 8 bars give 8 * 4 - 1 = 31 beats.
        Add({Patch::Riser, Time(barStart_), Time(bars * 4.0 - 1.0), 0.0f, 0.9f, 0.0f, 0.5f});
    }
    void Bass(int degree, const BarPlan& plan) {
        // Folds the root into the octave starting 26 semitones below the tonic, so the line stays
        // low whatever the chord. With tonic 57 the range is 31 to 42, and degree 5 (note 65)
        // becomes 41.
        const int root = IntoRange(DegreeNote(design_.tonic, degree), design_.tonic - 26);
        const float velocity = 0.9f * plan.partVelocity;
        const float bright = plan.bassBrightness * design_.brightness * 1.4f;
        auto note = [&](double at, double length, int pitch, float v) {
            Add({Patch::Bass, Time(barStart_ + at), Time(length), static_cast<float>(pitch), v, 0.0f,
                 bright});
        };
        switch (design_.bass) {
            case BassStyle::OctaveEighths:
                for (int i = 0; i < 8; ++i)
                    note(i * 0.5, 0.42, root + (i % 2) * 12, Humanize(velocity, 0.08f));
                break;
            case BassStyle::Offbeat:
                for (int beat = 0; beat < 4; ++beat) note(beat + 0.5, 0.4, root, velocity);
                break;
            case BassStyle::Rolling:
                for (int i = 0; i < 16; ++i) {
                    if (i % 4 == 0) continue;
                    // The last sixteenth jumps up a fifth to lead into the next bar.
                    const int pitch = i == 15 ? root + 7 : root;
                    note(i * 0.25, 0.2, pitch, Humanize(velocity, 0.1f));
                }
                break;
            case BassStyle::Sustained:
                note(0.0, 1.4, root, velocity);
                // Starts half a beat ahead of beat 2, which gives the push. Then the line climbs
                // to the fifth and the octave while getting softer.
                note(1.5, 0.9, root, velocity * 0.85f);
                note(2.5, 0.4, root + 7, velocity * 0.8f);
                note(3.0, 0.9, root + 12, velocity * 0.75f);
                break;
        }
    }
    void Pads(int degree, const BarPlan& plan) {
        const float bright = plan.padBrightness * design_.brightness * 1.4f;
        const float velocity = plan.padVelocity;
        // The same chord again right after itself is held on instead of struck anew.
        const int bar = static_cast<int>(std::lround(barStart_ / 4.0));
        // Holding needs pads in the bar directly before, with the same chord and velocity. The
        // velocity check uses the first held note because the low one is stored at 0.7 of the
        // level. Brightness is not compared, so a held chord keeps the brightness it was struck
        // with.
        if (!heldPad_.empty() && heldPadBar_ == bar - 1 && heldPadDegree_ == degree &&
            song_.events[heldPad_.front()].velocity == velocity && !plan.silentLastBeat) {
            for (size_t index : heldPad_) song_.events[index].length += Time(4.0);
            heldPadBar_ = bar;
            return;
        }
        heldPad_.clear();
        heldPadBar_ = bar;
        heldPadDegree_ = degree;
        for (int tone = 0; tone < 3; ++tone) {
            // Folding each tone into one octave keeps neighbouring chords close together. With
            // tonic 57, degree 0 gives 57, 60, 64 and degree 5 gives 53, 57, 60, so two notes stay
            // in place.
            const int pitch = IntoRange(ChordTone(degree, tone, design_.tonic), design_.tonic - 4);
            const float pan = (tone - 1) * 0.3f;
            AddPad(
                {Patch::Pad, Time(barStart_), Time(4.0), static_cast<float>(pitch), velocity, pan, bright});
        }
        // A softer, darker root below the chord, within the octave starting 16 semitones under the
        // tonic.
        const int low = IntoRange(DegreeNote(design_.tonic, degree), design_.tonic - 16);
        AddPad({Patch::Pad, Time(barStart_), Time(4.0), static_cast<float>(low), velocity * 0.7f, 0.0f,
                bright * 0.7f});
    }
    void AddPad(const NoteEvent& event) {
        // Stores an index rather than a pointer, since the event list may reallocate as it grows.
        // It is taken before the push, when the size equals the new note's position.
        heldPad_.push_back(song_.events.size());
        song_.events.push_back(event);
    }
    void Arpeggio(int bar, const BarPlan& plan) {
        if (design_.arpeggio.empty()) return;
        const int degree = Degree(bar);
        const int stepSize = design_.arpeggioEighths ? 2 : 1;
        // Echoes fill the space only in bars without a kick.
        const bool echo = !plan.kick;
        for (int step = 0; step < 16; step += stepSize) {
            // Counts steps from the start of the song, so a pattern whose length does not divide
            // the bar runs on across bar lines. Six tones in sixteenths start bar 1 at tone 16 % 6
            // = 4.
            const int index = (bar * 16 + step) / stepSize;
            const int tone = design_.arpeggio[static_cast<size_t>(index) % design_.arpeggio.size()];
            const float accent = step % 4 == 0 ? 1.0f : 0.8f;
            NoteEvent event{Patch::Pluck,
                            Time(barStart_ + step * 0.25),
                            Time(0.2 * stepSize),
                            static_cast<float>(ChordTone(degree, tone, design_.tonic + 12)),
                            plan.arpVelocity * accent * plan.partVelocity,
                            -0.2f,
                            plan.arpBrightness * design_.brightness * 1.4f};
            if (echo) {
                AddWithEcho(event, 1, 0.4f);
            } else {
                Add(event);
            }
        }
    }
    // A two-bar phrase: A, A, B, A over eight bars.
    void Phrase(int bar, Patch patch, int base, float velocity, const BarPlan& plan) {
        // Phrases are counted from the start of the song, not of the section, so a section
        // beginning on an odd bar enters in the middle of a phrase. Bars 4 and 5 of every eight
        // use melody B, or A when B is empty.
        const int phrase = bar / 2;
        const auto& notes = (phrase % 4 == 2 && !design_.melodyB.empty()) ? design_.melodyB : design_.melodyA;
        const int phraseBar = bar % 2;
        const float bright = std::max(plan.padBrightness, 0.5f) * design_.brightness * 1.2f;
        for (const PhraseNote& n : notes) {
            if (n.step / 16 != phraseBar) continue;
            // Measured from the start of the two-bar phrase. In bar 5, step 20 gives (5 - 1) * 4 +
            // 5 = beat 21, one beat into that bar.
            const double at = (bar - phraseBar) * 4.0 + n.step * 0.25;
            // Uses the chord of the current bar, so the second half of a phrase follows a chord
            // change.
            const int pitch = ChordTone(Degree(bar), n.tone, base);
            NoteEvent event{
                patch, Time(at), Time(n.length * 0.25 * 0.92), static_cast<float>(pitch), velocity,
                0.0f,  bright};
            AddWithEcho(event, 2, 0.35f);
        }
    }

    const TrackDesign& design_;
    Song& song_;
    double beat_;
    // Start of the current bar in beats, like silentFrom_; both are set by WriteBar.
    double barStart_ = 0.0;
    double silentFrom_ = 0.0;
    std::vector<size_t> heldPad_;  // indices of the pad notes of the last bar with pads
    // -1 until the first pad is struck.
    int heldPadBar_ = -1, heldPadDegree_ = -1;
    Prng random_;
};

// Rounds up so that the bars cover the whole track: at 120 bpm a bar lasts 2 seconds, so 150
// seconds need 75 bars and 151 need 76. The tolerance stops a rounding error from adding a bar.
int TotalBars(const TrackDesign& design) {
    const double barSeconds = 4.0 * 60.0 / design.bpm;
    return static_cast<int>(std::ceil(design.lengthSeconds / barSeconds - 1e-9));
}

// The section of every bar, the last section repeated to fill the track.
struct BarSection {
    SectionKind kind;
    // Position within the section, and the section's full length even when the track ends before
    // it does.
    int bar, bars;
};
std::vector<BarSection> LayOut(const TrackDesign& design) {
    std::vector<BarSection> layout;
    const int total = TotalBars(design);
    // Must come before the loop, where size() - 1 would wrap around on an empty list.
    if (design.sections.empty()) throw std::invalid_argument("track " + design.name + " has no sections");
    size_t index = 0;
    while (static_cast<int>(layout.size()) < total) {
        // Past the end of the list the index sticks to the last section, which starts again from
        // its bar 0. Sections of 4 and 8 bars in a 20-bar track give 4, 8 and 8.
        const Section& section = design.sections[std::min(index, design.sections.size() - 1)];
        for (int bar = 0; bar < section.bars && static_cast<int>(layout.size()) < total; ++bar) {
            layout.push_back({section.kind, bar, section.bars});
        }
        ++index;
    }
    return layout;
}

}  // namespace

std::vector<SectionSpan> SectionTimes(const TrackDesign& design) {
    std::vector<SectionSpan> spans;
    const double barSeconds = 4.0 * 60.0 / design.bpm;
    const auto layout = LayOut(design);
    for (size_t bar = 0; bar < layout.size(); ++bar) {
        const double start = static_cast<double>(bar) * barSeconds;
        // Bar 0 opens a new span, so each repeat of the last section is listed separately. The
        // first bar of a layout is always a bar 0, so back() below has an element.
        if (layout[bar].bar == 0) spans.push_back({layout[bar].kind, start, start});
        // Each bar pushes the end further, and the track's length caps it: a 151-second track ends
        // its last span at 151, not at the bar line at 152.
        spans.back().end = std::min(static_cast<double>(bar + 1) * barSeconds, design.lengthSeconds);
    }
    return spans;
}

const char* SectionKindName(SectionKind kind) {
    switch (kind) {
        case SectionKind::Intro:
            return "intro";
        case SectionKind::Groove:
            return "groove";
        case SectionKind::Build:
            return "build";
        case SectionKind::Drop:
            return "drop";
        case SectionKind::Break:
            return "break";
        case SectionKind::Outro:
            return "outro";
        case SectionKind::Ambient:
            return "ambient";
        case SectionKind::Calm:
            return "calm";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

Song ComposeSong(const TrackDesign& design, int sampleRate) {
    Song song;
    song.name = design.name;
    song.sampleRate = sampleRate;
    song.lengthFrames = std::llround(design.lengthSeconds * sampleRate);
    song.bpm = design.bpm;
    song.loops = design.loops;
    // A looping track must not fade, or its end would not join its start.
    song.fadeOutSeconds = design.loops ? 0.0 : 4.0;
    song.duckDepth = design.duckDepth;
    song.masterGain = design.masterGain;
    song.seed = design.seed;

    Arranger arranger(design, song);
    const auto layout = LayOut(design);
    for (size_t bar = 0; bar < layout.size(); ++bar) {
        const BarSection& section = layout[bar];
        arranger.WriteBar(static_cast<int>(bar), PlanBar(section.kind, section.bar, section.bars));
    }
    // Parts are written bar by bar, so echoes and overlapping parts are out of time order until
    // here. Sorting has to wait for the last bar, because the arranger refers to held pads by
    // their index. The stable sort keeps notes with equal starts in the order written, so the same
    // design gives the same list.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const NoteEvent& a, const NoteEvent& b) { return a.start < b.start; });
    return song;
}

}  // namespace vantorra::synth
