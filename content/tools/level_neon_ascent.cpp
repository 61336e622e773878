// "Neon Ascent": a tour of the six control modes on "Neon" (120 bpm: a beat is 2.5 units, obstacle
// rows every second beat, 5 units apart; a bar is 10 units).
//
// The course, bottom to top, by the music's sections:
//   0 intro    y   0..40   mode 1: bars to weave through
//   1 groove   y  40..80   mode 1, zoomed out: closer bars
//   2 build    y  80..130  mode 2: wall spikes, a mirror in the left wall
//   3 drop     y 130..210  mode 2: an open field with the view frozen and the screen wrap on, then
//                          the walls again
//   4 break    y 210..250  mode 3: spikes on alternate walls; the view tilts
//   5 groove   y 250..270  mode 4, gravity left: a saw to hop over
//   6 calm     y 270..290  mode 4, gravity right: another saw
//   7 build    y 290..330  mode 5: slings past killer rows
//   8 drop     y 330..370  mode 1: a funnel into a portal, then a bar
//   9 ambient  y 370..400  mode 6, zoomed in: two lines with killers on them in turn
//  10 outro    y 400..433  mode 1 finale; a type 2 freeze lets the player fly out of the view
// Walls are 1-cell columns with inner faces at x = ±8; lava lies below the start.
#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;
namespace tpl = template_name;

constexpr int kInner = 8;
constexpr float kWallX = kInner - kPlayerRadius;    // a player's centre at a wall
constexpr float kDashX = kInner - kMode3HalfBox;    // mode 3's box at a wall
constexpr float kLineEdge = 3.5f - kLineHalfWidth;  // the near edge of the lines at x = -3.5, 3.5

const Palette kNeon{
    .wall = {0.35f, 0.75f, 1.0f, 1.0f},
    .block = {0.5f, 0.85f, 1.0f, 1.0f},
    .spike = {1.0f, 0.3f, 0.45f, 1.0f},
    .killer = {1.0f, 0.2f, 0.35f, 1.0f},
    .saw = {1.0f, 0.45f, 0.3f, 1.0f},
    .mirror = {0.85f, 0.95f, 1.0f, 1.0f},
    .line = {0.75f, 0.55f, 1.0f, 1.0f},
    .lava = {1.0f, 0.5f, 0.1f, 1.0f},
    .lavaDeep = {0.9f, 0.3f, 0.05f, 1.0f},
    .starA = {0.7f, 0.85f, 1.0f, 1.0f},
    .starB = {1.0f, 0.8f, 0.9f, 1.0f},
    .trace = {0.3f, 0.7f, 1.0f, 0.4f},
    .light = {0.4f, 0.75f, 1.0f, 0.3f},
    .wallTile = tile_name::kPlatformSquare,
    .killer2 = {},
};

void Weave(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    Killers(b, p, -8, -2, 15, 15);
    Killers(b, p, 1, 7, 25, 25);
    Killers(b, p, -4, 3, 35, 35);
    Killers(b, p, -8, -4, 45, 45);
    Killers(b, p, 3, 7, 45, 45);
    Killers(b, p, -8, 0, 55, 55);
    Killers(b, p, -1, 7, 65, 65);
    Killers(b, p, -8, -3, 75, 75);
    Killers(b, p, 2, 7, 75, 75);
    c.r.To(3.5f, 11.0f).Up(16.5f).To(-3.5f, 21.5f).Up(26.5f).To(-6.0f, 31.5f).Up(36.5f);
    c.r.To(0.0f, 41.5f).Up(46.5f).To(4.5f, 51.5f).Up(56.5f).To(-4.5f, 61.5f).Up(66.5f);
    c.r.To(-0.5f, 71.5f).Up(76.5f).To(0.0f, 78.0f).Up(c.S(2));
}

void Zigzag(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(2, 2, false);
    WallSpikes(b, p, kInner, false, 95, 101);
    MirrorInWall(b, p, -kInner - 1, 105, 112);
    WallSpikes(b, p, kInner, true, 115, 121);
    c.r.Diagonal(kWallX).Up(93.0f).Tap().Diagonal(-kWallX).Reflect().Diagonal(kWallX).Up(127.0f);
}

void OpenField(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    // The walls stop at 129 and come back at 172; the view stays put and wraps meanwhile.
    b.Add(tpl::kCamFreezer1, 0.0f, 129.0f);
    b.Add(tpl::kCamFreezer1, 0.0f, 170.0f);
    Killers(b, p, -8, -7, 145, 146);
    Saw(b, p, 3, 160);
    Saw(b, p, -6, 150);
    Killers(b, p, 5, 6, 135, 136);
    b.Add(tpl::kReflectiveBlock, 6.5f, 143.0f);
    c.r.Tap().Diagonal(-6.5f).Tap().Diagonal(6.5f).Tap().Diagonal(-3.5f).Tap().Diagonal(kWallX).Up(180.0f);
    // Between the walls again.
    WallSpikes(b, p, kInner, false, 185, 191);
    WallSpikes(b, p, kInner, true, 200, 206);
    c.r.Tap().Diagonal(-kWallX).Up(196.0f).Tap().Diagonal(-kWallX + (c.S(4) - 196.0f));
}

void Dash(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(4, 3, true);
    WallSpikes(b, p, kInner, true, 225, 231);
    WallSpikes(b, p, kInner, false, 235, 241);
    Rotate(b, 214.0f, 8.0f);
    Rotate(b, 230.0f, -8.0f);
    Rotate(b, 246.0f, 0.0f);
    c.r.Dash(-kDashX).Up(220.0f).Tap().Dash(kDashX).Up(230.0f).Tap().Dash(-kDashX).Up(240.0f);
    c.r.Tap().Dash(kDashX).Up(c.S(5));
}

void Gravity(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(5, 4, true);  // gravity to the left
    Saw(b, p, -kInner, 265);
    c.r.Gravity(c.S(6), kWallX, {{261.5f, 0.4f}});
    c.FlipAt(6);  // and to the right
    Saw(b, p, kInner - 1, 285);
    c.r.Gravity(c.S(7), kWallX, {{281.5f, 0.45f}});
}

void Slings(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(7, 5, true);
    Killers(b, p, 3, 7, 300, 301);
    Killers(b, p, -8, 1, 310, 311);
    Killers(b, p, 2, 7, 320, 321);
    c.r.Up(298.0f).Sling(0.0f).Up(308.0f).Sling(4.5f).Up(318.0f).Sling(-3.0f).Up(c.S(8));
}

void Portal(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(8, 1, false);
    // The funnel (openings 12, then 4 units) into the portal; out at its exit above.
    Blocks(b, p, -8, -6, 340, 344);
    Blocks(b, p, 5, 7, 340, 344);
    Blocks(b, p, -8, -3, 345, 354);
    Blocks(b, p, 2, 7, 345, 354);
    Portal(b, 0.0f, 352.0f, 0.0f, 358.0f);
    Killers(b, p, -8, -4, 365, 365);
    Killers(b, p, 4, 7, 365, 365);
    c.r.To(0.0f, 334.0f).Up(352.0f - kPortalRadius - kPlayerRadius).Teleport(0.0f, 358.0f).Up(c.S(9));
}

void Lines(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    Line(b, p, -4, 362, 404);
    Line(b, p, 3, 362, 404);
    c.SwitchAt(9, 6, false);
    Killers(b, p, 3, 3, 375, 376);
    Killers(b, p, -4, -4, 380, 381);
    Killers(b, p, 3, 3, 385, 386);
    Killers(b, p, -4, -4, 390, 391);
    c.r.AutoHop(kLineEdge).Up(373.0f).Hop(-kLineEdge).Up(378.0f).Hop(kLineEdge).Up(383.0f);
    c.r.Hop(-kLineEdge).Up(388.0f).Hop(kLineEdge).Up(c.S(10));
}

void Outro(Course& c, float end) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(10, 1, false);
    Killers(b, p, -8, -3, 410, 410);
    Killers(b, p, 2, 7, 410, 410);
    Killers(b, p, -8, -6, 420, 420);
    Killers(b, p, -1, 0, 420, 420);
    Killers(b, p, 5, 7, 420, 420);
    Finale(b, end);
    c.r.To(0.0f, 407.0f).Up(411.5f).To(3.0f, 417.0f).Up(421.5f).To(0.0f, 422.5f).Up(end);
}

void Look(Course& c) {
    // Colours at every section: intro, groove, build, drop, break, the two gravity sides, build,
    // drop, lines (tint only), outro.
    c.ColorsAt(0, {0.03f, 0.05f, 0.16f, 1.0f}, {0.35f, 0.8f, 1.0f, 1.0f});
    c.ColorsAt(1, {0.05f, 0.04f, 0.2f, 1.0f}, {0.5f, 0.7f, 1.0f, 1.0f});
    c.ColorsAt(2, {0.09f, 0.03f, 0.17f, 1.0f}, {1.0f, 0.4f, 0.85f, 1.0f});
    c.ColorsAt(3, {0.01f, 0.09f, 0.13f, 1.0f}, {0.25f, 1.0f, 0.8f, 1.0f}, 0.2f);
    c.ColorsAt(4, {0.15f, 0.05f, 0.04f, 1.0f}, {1.0f, 0.6f, 0.25f, 1.0f});
    c.ColorsAt(5, {0.04f, 0.1f, 0.06f, 1.0f}, {0.5f, 1.0f, 0.5f, 1.0f});
    c.ColorsAt(6, {0.02f, 0.08f, 0.1f, 1.0f}, {0.4f, 1.0f, 0.9f, 1.0f});
    c.ColorsAt(7, {0.12f, 0.01f, 0.12f, 1.0f}, {1.0f, 0.25f, 0.6f, 1.0f}, 0.3f);
    c.ColorsAt(8, {0.02f, 0.03f, 0.12f, 1.0f}, {0.4f, 0.6f, 1.0f, 1.0f});
    c.ColorsAt(9, Color::black(), {0.6f, 0.5f, 1.0f, 1.0f}, 0.2f, false);
    c.ColorsAt(10, {0.1f, 0.02f, 0.08f, 1.0f}, {1.0f, 0.85f, 0.35f, 1.0f}, 0.2f);
    c.ZoomAt(1, 21.0f);
    c.ZoomBackAt(2);
    c.ZoomAt(3, 21.0f);
    c.ZoomBackAt(4);
    c.ZoomAt(9, 15.5f, 0.2f);
    c.ZoomBackAt(10);
    c.PulseBars(3, 4);
    c.PulseBars(8, 9);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -10);
    Walls(b, p, kInner, -10, 129);
    Walls(b, p, kInner, 172, 440);
    levels::Scenery(b, p, 0x4E656F6Eu, kInner, -20, 445, 0.018f, tile_name::kDecoCircuit);
    // A faint grid over the open field.
    for (int y = 131; y <= 170; y += 3)
        for (int x = -9; x <= 8; x += 3)
            b.Put("Background 5", x, y, tile_name::kDecoGrid, {0.3f, 1.0f, 0.8f, 0.25f});
    // Chevrons into the funnel, glows along the walls, beams along the lines.
    for (int y : {336, 338}) {
        b.Put("Foreground 1", -1, y, tile_name::kDecoChevron, {0.5f, 1.0f, 0.9f, 0.55f});
        b.Put("Foreground 1", 0, y, tile_name::kDecoChevron, {0.5f, 1.0f, 0.9f, 0.55f});
    }
    for (int y = 0; y <= 430; y += 10) {
        if (y > 128 && y < 172) continue;
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 5, tile_name::kLightGlow, p.light);
    }
    for (int y = 362; y <= 400; y += 8) {
        b.Put("PlayerLights", -4, y, tile_name::kLightBeam, {0.7f, 0.5f, 1.0f, 0.25f});
        b.Put("PlayerLights", 3, y + 4, tile_name::kLightBeam, {0.7f, 0.5f, 1.0f, 0.25f});
    }
}

}  // namespace

BuiltLevel NeonAscent() {
    Course c("Neon Ascent", "Neon", kNeon);
    constexpr float kEnd = 433.0f;
    Scenery(c);
    Weave(c);
    Zigzag(c);
    OpenField(c);
    Dash(c);
    Gravity(c);
    Slings(c);
    Portal(c);
    Lines(c);
    Outro(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.03f, 0.05f, 0.16f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
