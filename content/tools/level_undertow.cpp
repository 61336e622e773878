// "Undertow": two worlds swapped by a tap, on "Depths" (60 bpm: a beat is 5 units, obstacle rows
// on beats; a bar is 20 units).
//
// The course keeps its bars in two layer groups: the environment switch (on at an enabler, off at
// the next) turns taps in mode 1 into swaps of the group in view, and the player rises straight,
// tapping the next bar's group out of view before it. Bottom to top, by the music's sections:
//   0 intro  y   0..40   mode 1: three bars
//   1 groove y  40..120  mode 1, the switch on: bars of the two groups in turn, two beats apart
//   2 build  y 120..180  mode 2: spikes on alternate walls
//   3 drop   y 180..340  mode 1, the switch on: a bar on every beat, the groups in no fixed turn
//   4 break  y 340..400  mode 6, zoomed in: two lines, killers on them in turn
//   5 build  y 400..440  mode 1: three bars
//   6 drop   y 440..520  mode 1, the switch on: every beat again
//   7 outro  y 520..550  mode 1 to the finish line
// Walls are 1-cell columns with inner faces at x = ±8 (in both groups where the switch is on);
// lava lies below the start.
#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"
#include "segments.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;

constexpr int kInner = 8;
constexpr float kWallX = kInner - kPlayerRadius;

const Palette kDepths{
    .wall = {0.3f, 0.45f, 1.0f, 1.0f},
    .block = {0.4f, 0.55f, 1.0f, 1.0f},
    .spike = {1.0f, 0.3f, 0.5f, 1.0f},
    .killer = {1.0f, 0.25f, 0.45f, 1.0f},
    .saw = {1.0f, 0.5f, 0.4f, 1.0f},
    .mirror = {0.8f, 0.9f, 1.0f, 1.0f},
    .line = {0.5f, 0.8f, 1.0f, 1.0f},
    .lava = {1.0f, 0.45f, 0.2f, 1.0f},
    .lavaDeep = {0.8f, 0.25f, 0.1f, 1.0f},
    .starA = {0.5f, 0.7f, 1.0f, 1.0f},
    .starB = {0.6f, 1.0f, 0.9f, 1.0f},
    .trace = {0.3f, 0.5f, 1.0f, 0.35f},
    .light = {0.3f, 0.55f, 1.0f, 0.28f},
    .wallTile = tile_name::kPlatformGlass,
    .killer2 = {0.2f, 1.0f, 0.85f, 1.0f},
};

void Opening(Course& c) {
    SteerGates(c, kInner, {{10, -3, 4}, {20, -8, -1}, {30, 0, 7}});
    c.r.To(0.0f, 36.0f).Up(c.S(1));
}

void FirstSwaps(Course& c) {
    // Two beats between the bars, the groups in turn: a tap between every two.
    SwapBars(c, kInner, 42.0f, 118.0f, {{50, 1}, {60, 2}, {70, 1}, {80, 2}, {90, 1}, {100, 2}, {110, 1}});
    c.r.Up(c.S(2));
}

void Zigzag(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(2, 2, false);
    WallSpikes(b, p, kInner, false, 135, 141);
    WallSpikes(b, p, kInner, true, 150, 156);
    WallSpikes(b, p, kInner, false, 165, 171);
    c.r.Diagonal(kWallX).Up(130.0f).Tap().Diagonal(-kWallX).Up(146.0f).Tap().Diagonal(kWallX).Up(162.0f);
    // Off the wall for mode 1, which must not touch it, and through the middle.
    c.r.Tap().Diagonal(-5.5f).Tap().Diagonal(-5.5f + (c.S(3) - c.r.y()));
}

void DeepSwaps(Course& c) {
    c.SwitchAt(3, 1, false);
    c.CentreView(181.0f, 189.0f);
    c.r.To(0.0f, 186.0f);
    // A bar on every beat; where two of a group follow each other there is no tap between them.
    SwapBars(c, kInner, 190.0f, 336.0f,
             {{200, 1}, {205, 2}, {210, 1}, {215, 2}, {225, 1}, {230, 1}, {235, 2}, {240, 1},
              {250, 2}, {255, 2}, {260, 1}, {265, 2}, {270, 1}, {280, 1}, {285, 2}, {290, 1},
              {295, 2}, {300, 2}, {305, 1}, {315, 2}, {320, 1}, {325, 2}});
    c.r.Up(c.S(4));
}

void Lines(Course& c) {
    c.SwitchAt(4, 6, false);
    c.r.AutoHop(LineLeftEdge(3));
    LineRun(c, -4, 3, 336, 404, {{350, true}, {360, false}, {370, true}, {380, false}, {390, true}}, c.S(5));
}

void Shallows(Course& c) {
    c.CentreView(c.S(5) - 6.0f, c.S(5) + 2.0f);
    c.SwitchAt(5, 1, false);
    SteerGates(c, kInner, {{410, -5, -1}, {420, 0, 4}, {430, -3, 1}});
    c.r.To(0.0f, 436.0f).Up(c.S(6));
}

void LastSwaps(Course& c) {
    SwapBars(c, kInner, 442.0f, 518.0f,
             {{450, 1},
              {455, 2},
              {460, 2},
              {465, 1},
              {470, 2},
              {475, 1},
              {480, 1},
              {485, 2},
              {490, 1},
              {495, 2},
              {500, 1},
              {505, 2},
              {510, 1}});
    c.r.Up(c.S(7));
}

void Outro(Course& c, float end) {
    SteerGates(c, kInner, {{530, -3, 2}});
    c.r.To(0.0f, 540.0f).Up(end);
    Finale(c.b, end);
}

void Look(Course& c) {
    c.ColorsAt(0, {0.01f, 0.03f, 0.1f, 1.0f}, {0.35f, 0.55f, 1.0f, 1.0f});
    c.ColorsAt(1, {0.01f, 0.06f, 0.12f, 1.0f}, {0.3f, 1.0f, 0.85f, 1.0f});
    c.ColorsAt(2, {0.04f, 0.02f, 0.12f, 1.0f}, {0.6f, 0.5f, 1.0f, 1.0f});
    c.ColorsAt(3, {0.0f, 0.05f, 0.09f, 1.0f}, {0.25f, 0.9f, 1.0f, 1.0f}, 0.25f);
    c.ColorsAt(4, Color::black(), {0.5f, 0.7f, 1.0f, 1.0f}, 0.2f, false);
    c.ColorsAt(5, {0.03f, 0.04f, 0.14f, 1.0f}, {0.5f, 0.6f, 1.0f, 1.0f});
    c.ColorsAt(6, {0.0f, 0.07f, 0.1f, 1.0f}, {0.3f, 1.0f, 0.9f, 1.0f}, 0.25f);
    c.ColorsAt(7, {0.05f, 0.05f, 0.15f, 1.0f}, {0.8f, 0.85f, 1.0f, 1.0f});
    c.ZoomAt(1, 20.0f);
    c.ZoomBackAt(2);
    c.ZoomAt(4, 16.0f, 0.2f);
    c.ZoomAt(6, 21.0f);
    c.ZoomBackAt(7);
    c.PulseBars(3, 4);
    c.PulseBars(6, 7);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -10);
    Walls(b, p, kInner, -10, 560);
    levels::Scenery(b, p, 0x44656570u, kInner, -20, 565, 0.012f, tile_name::kDecoCircuit);
    // Bubbles rising in the dark and light falling through the water.
    Scatter random(0x42756262u);
    for (int y = -8; y <= 555; y += 3) {
        const int x = static_cast<int>(random.Next() * 28.0f) - 14;
        b.Put("Background 5", x, y, tile_name::kDecoRing, {0.4f, 0.7f, 1.0f, 0.12f + 0.1f * random.Next()});
    }
    for (int y = 0; y <= 550; y += 10) {
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 5, tile_name::kLightGlow, p.light);
    }
    for (int y = 336; y <= 400; y += 8) {
        b.Put("PlayerLights", -4, y, tile_name::kLightBeam, {0.5f, 0.8f, 1.0f, 0.22f});
        b.Put("PlayerLights", 3, y + 4, tile_name::kLightBeam, {0.5f, 0.8f, 1.0f, 0.22f});
    }
}

}  // namespace

BuiltLevel Undertow() {
    Course c("Undertow", "Depths", kDepths);
    constexpr float kEnd = 550.0f;
    Scenery(c);
    Opening(c);
    FirstSwaps(c);
    Zigzag(c);
    DeepSwaps(c);
    Lines(c);
    Shallows(c);
    LastSwaps(c);
    Outro(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.01f, 0.03f, 0.1f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
