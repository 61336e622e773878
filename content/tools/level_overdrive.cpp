// "Overdrive": the last level, every mode close together, on "Pulse" (150 bpm: a beat is 2 units,
// obstacle rows on beats; a bar is 8 units).
//
// The course, bottom to top, by the music's sections:
//   0 intro  y   0..32   mode 1: a bar every two beats, the gaps swinging from side to side
//   1 groove y  32..96   mode 2 in a narrow shaft: spikes on alternate walls
//   2 build  y  96..128  mode 3 in the shaft: a dash on every second beat
//   3 drop   y 128..192  mode 4, gravity left: saws to hop over
//   4 break  y 192..224  mode 5: three slings
//   5 groove y 224..256  mode 6: killers on the lines every two beats
//   6 calm   y 256..288  mode 1: bars, and a portal through a curtain of killers
//   7 build  y 288..320  mode 2: a mirror in the wall
//   8 drop   y 320..384  mode 1 with the environment switch: a bar every two beats
//   9 break  y 384..416  mode 5: slings
//  10 groove y 416..448  mode 3: spikes on alternate walls
//  11 build  y 448..480  mode 4, gravity left: saws
//  12 drop   y 480..576  mode 1, zoomed out: twenty-one bars two beats apart
//  13 outro  y 576..600  to the finish line
// The walls' inner faces are at x = ±8 (±5 in the shaft); lava lies below the start.
#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"
#include "segments.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;

constexpr int kInner = 8, kShaft = 5;
constexpr float kWallX = kInner - kPlayerRadius, kShaftX = kShaft - kPlayerRadius;
constexpr float kDashX = kInner - kMode3HalfBox, kShaftDashX = kShaft - kMode3HalfBox;
constexpr float kHop = 0.4f, kSawAbove = 3.5f;

const Palette kPulse{
    .wall = {0.95f, 0.3f, 1.0f, 1.0f},
    .block = {1.0f, 0.5f, 1.0f, 1.0f},
    .spike = {1.0f, 0.95f, 0.35f, 1.0f},
    .killer = {1.0f, 0.2f, 0.3f, 1.0f},
    .saw = {1.0f, 0.9f, 0.3f, 1.0f},
    .mirror = {0.9f, 0.9f, 1.0f, 1.0f},
    .line = {0.4f, 1.0f, 1.0f, 1.0f},
    .lava = {1.0f, 0.4f, 0.2f, 1.0f},
    .lavaDeep = {0.85f, 0.2f, 0.15f, 1.0f},
    .starA = {1.0f, 0.7f, 1.0f, 1.0f},
    .starB = {0.6f, 1.0f, 1.0f, 1.0f},
    .trace = {1.0f, 0.35f, 1.0f, 0.35f},
    .light = {1.0f, 0.35f, 1.0f, 0.28f},
    .wallTile = tile_name::kPlatformSquare,
    .killer2 = {0.3f, 1.0f, 1.0f, 1.0f},
};

std::vector<RouteBuilder::Hold> SawHops(Course& c, std::initializer_list<int> rows) {
    std::vector<RouteBuilder::Hold> holds;
    for (int row : rows) {
        Saw(c.b, c.p, -kInner, row);
        holds.push_back({static_cast<float>(row) - kSawAbove, kHop});
    }
    return holds;
}

void Intro(Course& c) {
    SteerGates(c, kInner, {{8, -3, 1}, {12, 0, 4}, {16, -3, 1}, {20, -6, -2}, {24, -3, 1}, {28, 0, 3}});
    c.r.Up(c.S(1));
}

void Shaft(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(1, 2, false);
    for (int k = 0; k < 6; ++k) WallSpikes(b, p, kShaft, k % 2 == 1, 40 + 10 * k, 44 + 10 * k);
    c.r.Diagonal(kShaftX).Up(36.0f);
    for (float y = 36.0f; y < 90.0f; y += 10.0f) c.r.Up(y).Tap().Diagonal(c.r.x() > 0 ? -kShaftX : kShaftX);
    c.r.Up(c.S(2));
    // The dashes: away from each wall for four units at a time.
    c.SwitchAt(2, 3, true);
    for (int k = 0; k < 3; ++k) {
        WallSpikes(b, p, kShaft, true, 102 + 8 * k, 104 + 8 * k);
        WallSpikes(b, p, kShaft, false, 106 + 8 * k, 108 + 8 * k);
    }
    c.r.Dash(-kShaftDashX);
    for (float y = 100.0f; y < 126.0f; y += 4.0f)
        c.r.Up(y).Tap().Dash(c.r.x() > 0 ? -kShaftDashX : kShaftDashX);
    c.r.Up(c.S(3));
}

void Saws(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(3, 4, true);
    Killers(b, p, 2, 7, 152, 153);
    Killers(b, p, 2, 7, 168, 169);
    auto holds = SawHops(c, {140, 148, 156, 164, 172, 180});
    holds.push_back({186.5f, kHop});  // off the wall for the slings
    c.r.Gravity(c.S(4), kWallX, holds);
}

void Slings(Course& c) {
    c.SwitchAt(4, 5, false);
    SlingGates(c, kInner, {{200, 0, 2}, {208, -4, -2}, {216, 1, 3}});
    c.r.Up(c.S(5));
}

void Lines(Course& c) {
    c.SwitchAt(5, 6, true);
    c.r.AutoHop(LineRightEdge(-4));
    LineRun(c, -4, 3, 220, 258,
            {{228, false, 1},
             {232, true, 1},
             {236, false, 1},
             {240, true, 1},
             {244, false, 1},
             {248, true, 1},
             {252, false, 1}},
            c.S(6));
}

void Portal(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(6, 1, false);
    SteerGates(c, kInner, {{262, 0, 5}, {266, -3, 1}, {270, 0, 4}});
    Killers(b, p, -8, 7, 278, 281);
    levels::Portal(b, 2.5f, 276.0f, -3.0f, 284.0f);
    c.r.Up(276.0f - kPortalRadius - kPlayerRadius).Teleport(-3.0f, 284.0f).Up(c.S(7));
}

void Mirror(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(7, 2, false);
    MirrorInWall(b, p, kInner, 296, 302);
    WallSpikes(b, p, kInner, false, 306, 312);
    WallSpikes(b, p, kInner, true, 300, 306);
    c.r.Diagonal(kWallX).Reflect().Diagonal(-kWallX).Up(314.0f).Tap().Diagonal(-kWallX + (c.S(8) - 314.0f));
}

void Swaps(Course& c) {
    c.SwitchAt(8, 1, false);
    SwapBars(c, kInner, 324.0f, 380.0f,
             {{332, 1},
              {336, 2},
              {340, 1},
              {344, 1},
              {348, 2},
              {352, 1},
              {356, 2},
              {360, 2},
              {364, 1},
              {368, 2},
              {372, 1}});
    c.r.Up(c.S(9));
}

void MoreSlings(Course& c) {
    c.SwitchAt(9, 5, true);
    SlingGates(c, kInner, {{392, -6, -4}, {400, -1, 1}, {408, -5, -3}});
    c.r.Up(c.S(10));
}

void Dashes(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(10, 3, false);
    WallSpikes(b, p, kInner, false, 424, 428);
    WallSpikes(b, p, kInner, true, 430, 434);
    WallSpikes(b, p, kInner, false, 436, 440);
    c.r.Dash(kDashX).Up(421.0f).Tap().Dash(-kDashX).Up(427.0f).Tap().Dash(kDashX).Up(433.0f).Tap();
    c.r.Dash(-kDashX).Up(439.0f).Tap().Dash(kDashX).Up(c.S(11));
}

void MoreSaws(Course& c) {
    c.SwitchAt(11, 4, true);
    auto holds = SawHops(c, {462, 470});
    holds.push_back({474.5f, kHop});  // off the wall for mode 1
    c.r.Gravity(c.S(12), kWallX, holds);
}

void Finale(Course& c, float end) {
    c.CentreView(c.S(12) - 7.0f, c.S(12) - 1.2f);
    c.SwitchAt(12, 1, false);
    std::vector<Gate> gates;
    const int starts[] = {-2, 1, -2, -5, -2, 1, 3, 0, -3, -6, -3, 0, 3, 1, -2, -4, -1, 2, -1, -3, 0};
    for (int k = 0; k < 21; ++k) gates.push_back({486 + 4 * k, starts[k], starts[k] + 3});
    SteerGates(c, kInner, gates);
    c.r.To(0.0f, 586.0f).Up(end);
    levels::Finale(c.b, end);
}

void Look(Course& c) {
    const Color backs[] = {
        {0.08f, 0.01f, 0.1f, 1.0f},  {0.1f, 0.02f, 0.14f, 1.0f},  {0.14f, 0.02f, 0.1f, 1.0f},
        {0.16f, 0.0f, 0.06f, 1.0f},  {0.04f, 0.02f, 0.12f, 1.0f}, {0.02f, 0.05f, 0.12f, 1.0f},
        {0.08f, 0.02f, 0.12f, 1.0f}, {0.12f, 0.03f, 0.14f, 1.0f}, {0.0f, 0.08f, 0.12f, 1.0f},
        {0.1f, 0.01f, 0.1f, 1.0f},   {0.14f, 0.03f, 0.08f, 1.0f}, {0.12f, 0.05f, 0.02f, 1.0f},
        {0.18f, 0.0f, 0.1f, 1.0f},   {0.06f, 0.04f, 0.14f, 1.0f}};
    const Color tints[] = {{1.0f, 0.4f, 1.0f, 1.0f},  {0.8f, 0.5f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.7f, 1.0f},
                           {1.0f, 0.3f, 0.4f, 1.0f},  {0.6f, 0.6f, 1.0f, 1.0f}, {0.4f, 1.0f, 1.0f, 1.0f},
                           {0.9f, 0.6f, 1.0f, 1.0f},  {1.0f, 0.5f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.9f, 1.0f},
                           {1.0f, 0.45f, 0.9f, 1.0f}, {1.0f, 0.6f, 0.4f, 1.0f}, {1.0f, 0.8f, 0.3f, 1.0f},
                           {1.0f, 0.3f, 0.6f, 1.0f},  {1.0f, 0.9f, 1.0f, 1.0f}};
    for (size_t i = 0; i < std::size(backs); ++i)
        c.ColorsAt(i, backs[i], tints[i], i == 3 || i == 12 ? 0.3f : 0.2f);
    c.ZoomAt(1, 16.5f, 0.2f);
    c.ZoomBackAt(3);
    c.ZoomAt(5, 16.0f, 0.2f);
    c.ZoomBackAt(6);
    c.ZoomAt(8, 20.0f);
    c.ZoomBackAt(9);
    c.ZoomAt(12, 20.0f);
    c.ZoomBackAt(13);
    Rotate(c.b, 420.0f, 8.0f);
    Rotate(c.b, 432.0f, -8.0f);
    Rotate(c.b, 446.0f, 0.0f);
    c.PulseBars(3, 4);
    c.PulseBars(8, 9);
    c.PulseBars(12, 13);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -8);
    Walls(b, p, kInner, -8, 610);
    Walls(b, p, kShaft, 30, 127);
    levels::Scenery(b, p, 0x4F766572u, kInner, -20, 615, 0.02f, tile_name::kDecoCircuit);
    // Speed lines beside the walls and a pulse of light along them.
    for (int y = -6; y <= 605; y += 4) {
        b.Put("Background 5", -kInner - 4, y, tile_name::kDecoChevron, {1.0f, 0.4f, 1.0f, 0.14f});
        b.Put("Background 5", kInner + 3, y, tile_name::kDecoChevron, {0.4f, 1.0f, 1.0f, 0.14f});
    }
    for (int y = 0; y <= 600; y += 8) {
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 4, tile_name::kLightGlow, p.light);
    }
}

}  // namespace

BuiltLevel Overdrive() {
    Course c("Overdrive", "Pulse", kPulse);
    constexpr float kEnd = 600.0f;
    Scenery(c);
    Intro(c);
    Shaft(c);
    Saws(c);
    Slings(c);
    Lines(c);
    Portal(c);
    Mirror(c);
    Swaps(c);
    MoreSlings(c);
    Dashes(c);
    MoreSaws(c);
    Finale(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.08f, 0.01f, 0.1f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
