// "Mirror Garden": slings, lines and mirrors on "Drift" (75 bpm: a beat is 4 units, obstacle rows
// on beats; a bar is 16 units).
//
// The course, bottom to top, by the music's sections:
//   0 intro  y   0..64   mode 1: four bars
//   1 groove y  64..128  mode 5: sling into the gaps, left and right in turn
//   2 build  y 128..192  mode 6: two lines with a killer on one of them every beat
//   3 drop   y 192..320  mode 2: mirrors in the walls turn the player; then an open field with the
//                        view frozen and the screen wrap on, mirror objects and killers in it
//   4 break  y 320..384  mode 5: slings again
//   5 build  y 384..416  mode 6: the lines again
//   6 drop   y 416..480  mode 2, zoomed in: mirrors and spikes close together
//   7 outro  y 480..500  mode 1 to the finish line
// Walls are 1-cell columns with inner faces at x = ±8; lava lies below the start.
#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"
#include "segments.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;
namespace tpl = template_name;

constexpr int kInner = 8;
constexpr float kWallX = kInner - kPlayerRadius;
// Where a player in mode 2 turns at a mirror object's face: its trigger touches the mirror's a
// little before, but the turn takes a few physics steps, by when the body touches the face.
constexpr float kTurnBefore = 0.5f;

const Palette kGarden{
    .wall = {0.45f, 0.95f, 0.75f, 1.0f},
    .block = {0.6f, 1.0f, 0.85f, 1.0f},
    .spike = {1.0f, 0.35f, 0.55f, 1.0f},
    .killer = {1.0f, 0.3f, 0.5f, 1.0f},
    .saw = {1.0f, 0.5f, 0.4f, 1.0f},
    .mirror = {0.85f, 1.0f, 1.0f, 1.0f},
    .line = {0.7f, 1.0f, 0.8f, 1.0f},
    .lava = {1.0f, 0.5f, 0.2f, 1.0f},
    .lavaDeep = {0.9f, 0.3f, 0.1f, 1.0f},
    .starA = {0.75f, 1.0f, 0.9f, 1.0f},
    .starB = {1.0f, 0.85f, 0.95f, 1.0f},
    .trace = {0.4f, 1.0f, 0.75f, 0.35f},
    .light = {0.45f, 1.0f, 0.8f, 0.28f},
    .wallTile = tile_name::kPlatformGlass,
    .killer2 = {},
};

void Opening(Course& c) {
    SteerGates(c, kInner, {{16, -3, 4}, {28, -8, -2}, {40, 1, 7}, {52, -3, 2}});
    c.r.To(0.0f, 58.0f).Up(c.S(1));
}

void FirstSlings(Course& c) {
    c.SwitchAt(1, 5, true);
    SlingGates(
        c, kInner,
        {{72, -5, -3}, {80, 0, 2}, {88, -4, -2}, {96, 2, 4}, {104, -2, 0}, {112, 3, 5}, {120, -3, -1}});
    c.r.Up(c.S(2));
}

void FirstLines(Course& c) {
    c.SwitchAt(2, 6, false);
    c.r.AutoHop(LineLeftEdge(3));
    LineRun(c, -4, 3, 124, 196,
            {{132, true},
             {136, false},
             {140, true},
             {148, false},
             {152, true},
             {156, false},
             {164, true},
             {168, false},
             {172, true},
             {180, false},
             {184, true}},
            c.S(3));
}

void MirrorHall(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(3, 2, false);
    // Mirrors in the walls turn the player twice; a tap at the right wall sends it into the field.
    MirrorInWall(b, p, kInner, 199, 207);
    MirrorInWall(b, p, -kInner - 1, 214, 222);
    WallSpikes(b, p, kInner, false, 240, 243);
    c.r.Diagonal(kWallX).Reflect().Diagonal(-kWallX).Reflect().Diagonal(kWallX).Up(236.0f).Tap();
    // The open field: the view stays put and wraps; a mirror wall and a mirror block turn the
    // player, killers wait where it would go on.
    b.Add(tpl::kCamFreezer1, 0.0f, 241.0f);
    b.Add(tpl::kCamFreezer1, 0.0f, 297.0f);
    b.Add(tpl::kReflectiveWall, -6.0f, 249.0f);
    b.Add(tpl::kReflectiveBlock, 5.5f, 258.7f);
    Killers(b, p, -8, -6, 268, 269);
    Killers(b, p, 5, 7, 276, 277);
    Killers(b, p, 1, 2, 284, 284);
    Saw(b, p, -6, 292);
    constexpr float kBarFace = -6.0f + 0.25f, kBlockFace = 5.5f - 0.5f;
    c.r.Diagonal(kBarFace + kTurnBefore).Reflect().Diagonal(kBlockFace - kTurnBefore).Reflect();
    c.r.Diagonal(-3.75f).Tap().Diagonal(3.75f).Tap().Diagonal(-4.25f).Tap().Diagonal(3.75f).Tap();
    // The mirrors stand where the route meets them.
    // The walls again; off the wall for the slings.
    WallSpikes(b, p, kInner, true, 308, 314);
    c.r.Diagonal(-kWallX).Up(302.0f).Tap().Diagonal(kWallX).Tap().Diagonal(kWallX - (c.S(4) - 317.0f));
}

void SecondSlings(Course& c) {
    c.SwitchAt(4, 5, false);
    SlingGates(c, kInner, {{332, 5, 7}, {344, -3, -1}, {356, 1, 3}, {368, -4, -2}, {380, 0, 2}});
    c.r.Up(c.S(5));
}

void SecondLines(Course& c) {
    c.SwitchAt(5, 6, true);
    c.r.AutoHop(LineRightEdge(-4));
    LineRun(c, -4, 3, 382, 420, {{392, false}, {396, true}, {404, false}, {408, true}}, c.S(6));
}

void MirrorRun(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(6, 2, false);
    MirrorInWall(b, p, kInner, 424, 432);
    MirrorInWall(b, p, -kInner - 1, 438, 446);
    WallSpikes(b, p, kInner, true, 448, 452);
    WallSpikes(b, p, kInner, false, 464, 470);
    c.r.Diagonal(kWallX).Reflect().Diagonal(-kWallX).Reflect().Diagonal(kWallX).Up(459.0f).Tap();
    c.r.Diagonal(-kWallX).Tap().Diagonal(-kWallX + (c.S(7) - 474.0f));
}

void Outro(Course& c, float end) {
    c.SwitchAt(7, 1, false);
    SteerGates(c, kInner, {{488, -3, 2}});
    c.r.To(0.0f, 494.0f).Up(end);
    Finale(c.b, end);
}

void Look(Course& c) {
    c.ColorsAt(0, {0.02f, 0.08f, 0.08f, 1.0f}, {0.5f, 1.0f, 0.8f, 1.0f});
    c.ColorsAt(1, {0.03f, 0.1f, 0.12f, 1.0f}, {0.6f, 0.9f, 1.0f, 1.0f});
    c.ColorsAt(2, {0.06f, 0.05f, 0.14f, 1.0f}, {0.75f, 0.6f, 1.0f, 1.0f});
    c.ColorsAt(3, {0.02f, 0.12f, 0.1f, 1.0f}, {0.4f, 1.0f, 0.7f, 1.0f}, 0.2f);
    c.ColorsAt(4, {0.08f, 0.06f, 0.12f, 1.0f}, {1.0f, 0.7f, 0.9f, 1.0f});
    c.ColorsAt(5, {0.04f, 0.04f, 0.12f, 1.0f}, {0.6f, 0.7f, 1.0f, 1.0f});
    c.ColorsAt(6, {0.02f, 0.14f, 0.12f, 1.0f}, {0.5f, 1.0f, 0.9f, 1.0f}, 0.25f);
    c.ColorsAt(7, {0.08f, 0.1f, 0.06f, 1.0f}, {1.0f, 0.95f, 0.7f, 1.0f});
    c.ZoomAt(2, 16.0f, 0.2f);
    c.ZoomBackAt(3);
    c.ZoomAt(6, 16.5f, 0.2f);
    c.ZoomBackAt(7);
    Rotate(c.b, 132.0f, 5.0f);
    Rotate(c.b, 160.0f, -5.0f);
    Rotate(c.b, 188.0f, 0.0f);
    c.PulseBars(3, 4);
    c.PulseBars(6, 7);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -8);
    Walls(b, p, kInner, -8, 243);
    Walls(b, p, kInner, 300, 505);
    levels::Scenery(b, p, 0x47617264u, kInner, -20, 510, 0.016f, tile_name::kDecoDiamond);
    // Flowers of light in the field and leaves of glass along the walls.
    Scatter random(0x466C6F77u);
    for (int y = 246; y <= 296; y += 5) {
        const int x = static_cast<int>(random.Next() * 16.0f) - 8;
        b.Put("Background 5", x, y, tile_name::kDecoRing, {0.6f, 1.0f, 0.85f, 0.22f});
    }
    for (int y = 0; y <= 500; y += 8) {
        if (y > 243 && y < 300) continue;
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 4, tile_name::kLightGlow, p.light);
    }
    for (int y = 124; y <= 192; y += 8) {
        b.Put("PlayerLights", -4, y, tile_name::kLightBeam, {0.6f, 1.0f, 0.8f, 0.22f});
        b.Put("PlayerLights", 3, y + 4, tile_name::kLightBeam, {0.6f, 1.0f, 0.8f, 0.22f});
    }
}

}  // namespace

BuiltLevel MirrorGarden() {
    Course c("Mirror Garden", "Drift", kGarden);
    constexpr float kEnd = 500.0f;
    Scenery(c);
    Opening(c);
    FirstSlings(c);
    FirstLines(c);
    MirrorHall(c);
    SecondSlings(c);
    SecondLines(c);
    MirrorRun(c);
    Outro(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.02f, 0.08f, 0.08f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
