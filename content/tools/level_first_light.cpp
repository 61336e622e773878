// "First Light": the first level, gentle and wide, on "Dawn" (600/7 bpm: a beat is 3.5 units,
// obstacle rows every second beat, 7 units apart; a bar is 14 units).
//
// The course, bottom to top, by the music's sections:
//   0 intro  y   0..56   mode 1: three bars, each open over half the corridor
//   1 groove y  56..112  mode 1, zoomed out: four more
//   2 build  y 112..168  mode 2: bounce from wall to wall, away from the spikes
//   3 drop   y 168..280  mode 2: spikes on alternate walls, a mirror that turns the player back
//   4 break  y 280..322  mode 1: two easy bars
//   5 build  y 322..350  mode 1: two more
//   6 drop   y 350..406  mode 1, zoomed out: four bars with narrower gaps
//   7 outro  y 406..420  to the finish line
// Walls are 1-cell columns with inner faces at x = ±8; lava lies below the start.
#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"
#include "segments.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;

constexpr int kInner = 8;
constexpr float kWallX = kInner - kPlayerRadius;

const Palette kDawn{
    .wall = {1.0f, 0.72f, 0.45f, 1.0f},
    .block = {1.0f, 0.8f, 0.55f, 1.0f},
    .spike = {1.0f, 0.35f, 0.4f, 1.0f},
    .killer = {1.0f, 0.3f, 0.42f, 1.0f},
    .saw = {1.0f, 0.45f, 0.3f, 1.0f},
    .mirror = {1.0f, 0.95f, 0.85f, 1.0f},
    .line = {1.0f, 0.8f, 0.5f, 1.0f},
    .lava = {1.0f, 0.55f, 0.15f, 1.0f},
    .lavaDeep = {0.95f, 0.35f, 0.1f, 1.0f},
    .starA = {1.0f, 0.9f, 0.75f, 1.0f},
    .starB = {1.0f, 0.7f, 0.8f, 1.0f},
    .trace = {1.0f, 0.75f, 0.5f, 0.35f},
    .light = {1.0f, 0.75f, 0.45f, 0.3f},
    .wallTile = tile_name::kPlatformBrick,
    .killer2 = {},
};

void Meadow(Course& c) {
    // Wide gaps, each half the corridor or more.
    SteerGates(c, kInner, {{21, -2, 7}, {35, -8, -1}, {49, -4, 3}});
    SteerGates(c, kInner, {{63, 0, 7}, {77, -8, -1}, {91, -4, 3}, {105, 0, 7}});
    c.r.Up(c.S(2));
}

void Bounce(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(2, 2, false);
    WallSpikes(b, p, kInner, false, 133, 139);
    WallSpikes(b, p, kInner, true, 154, 160);
    c.r.Diagonal(kWallX).Up(125.0f).Tap().Diagonal(-kWallX).Up(146.0f).Tap().Diagonal(kWallX).Up(c.S(3));
    // The drop: spikes on alternate walls, and a mirror where the player meets the left wall.
    WallSpikes(b, p, kInner, false, 175, 181);
    WallSpikes(b, p, kInner, true, 196, 202);
    WallSpikes(b, p, kInner, false, 217, 223);
    MirrorInWall(b, p, -kInner - 1, 221, 229);
    WallSpikes(b, p, kInner, true, 238, 245);
    WallSpikes(b, p, kInner, false, 252, 258);
    WallSpikes(b, p, kInner, true, 266, 272);
    c.r.Tap().Diagonal(-kWallX).Up(189.0f).Tap().Diagonal(kWallX).Up(210.0f).Tap().Diagonal(-kWallX);
    c.r.Reflect().Diagonal(kWallX).Up(245.0f).Tap().Diagonal(-kWallX).Up(261.0f).Tap().Diagonal(kWallX);
    // Off the wall before mode 1, which must not touch it.
    c.r.Tap().Diagonal(kWallX - (c.S(4) - c.r.y()));
}

void Sunrise(Course& c, float end) {
    c.SwitchAt(4, 1, false);
    SteerGates(c, kInner, {{301, -8, -1}, {315, -4, 2}});
    SteerGates(c, kInner, {{329, 0, 7}, {343, -8, 0}});
    SteerGates(c, kInner, {{357, -4, -1}, {371, -1, 4}, {385, 0, 5}, {399, 1, 4}});
    c.r.To(0.0f, 412.0f).Up(end);
    Finale(c.b, end);
}

void Look(Course& c) {
    c.ColorsAt(0, {0.1f, 0.05f, 0.18f, 1.0f}, {1.0f, 0.7f, 0.5f, 1.0f});
    c.ColorsAt(1, {0.16f, 0.06f, 0.2f, 1.0f}, {1.0f, 0.6f, 0.6f, 1.0f});
    c.ColorsAt(2, {0.22f, 0.08f, 0.16f, 1.0f}, {1.0f, 0.55f, 0.45f, 1.0f});
    c.ColorsAt(3, {0.3f, 0.1f, 0.12f, 1.0f}, {1.0f, 0.75f, 0.35f, 1.0f}, 0.2f);
    c.ColorsAt(4, {0.2f, 0.1f, 0.22f, 1.0f}, {0.9f, 0.7f, 1.0f, 1.0f});
    c.ColorsAt(5, {0.25f, 0.12f, 0.18f, 1.0f}, {1.0f, 0.7f, 0.6f, 1.0f});
    c.ColorsAt(6, {0.32f, 0.16f, 0.1f, 1.0f}, {1.0f, 0.85f, 0.4f, 1.0f}, 0.2f);
    c.ColorsAt(7, {0.36f, 0.22f, 0.14f, 1.0f}, {1.0f, 0.95f, 0.7f, 1.0f});
    c.ZoomAt(1, 20.0f);
    c.ZoomBackAt(2);
    c.ZoomAt(6, 20.0f);
    c.ZoomBackAt(7);
    c.PulseBars(3, 4);
    c.PulseBars(6, 7);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -7);
    Walls(b, p, kInner, -7, 430);
    levels::Scenery(b, p, 0x4461776Eu, kInner, -20, 440, 0.02f, tile_name::kDecoDots);
    // Sun rings behind the course, and warm glows along the walls.
    Scatter random(0x53756E21u);
    for (int y = 10; y <= 420; y += 23) {
        const int x = static_cast<int>(random.Next() * 12.0f) - 6;
        b.Put("Background 5", x, y, tile_name::kDecoRing, {1.0f, 0.8f, 0.5f, 0.18f});
    }
    for (int y = 0; y <= 420; y += 7) {
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 3, tile_name::kLightGlow, p.light);
    }
}

}  // namespace

BuiltLevel FirstLight() {
    Course c("First Light", "Dawn", kDawn);
    constexpr float kEnd = 420.0f;
    Scenery(c);
    Meadow(c);
    Bounce(c);
    Sunrise(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.1f, 0.05f, 0.18f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
