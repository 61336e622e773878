// "Skyforge": dashes, sideways gravity, boosters and portals on "Ascend" (100 bpm: a beat is 3
// units, obstacle rows on beats; a bar is 12 units).
//
// The course, bottom to top, by the music's sections:
//   0 intro  y   0..48   mode 1: three bars
//   1 groove y  48..96   mode 3: spikes on alternate walls, a dash whenever the other wall is clear
//   2 build  y  96..144  mode 4, gravity right: saws on the right wall to hop over
//   3 drop   y 144..240  mode 4, gravity left, with boosters: saws, a hop at every beat or two
//   4 break  y 240..288  mode 1: two portals through curtains of killers
//   5 groove y 288..336  mode 3 in a narrow shaft: spikes every beat
//   6 calm   y 336..360  mode 4, gravity right: one saw
//   7 build  y 360..408  mode 3, the view tilting: spikes on alternate walls
//   8 drop   y 408..504  mode 4, gravity left, with boosters again
//   9 outro  y 504..520  mode 1 to the finish line
// The walls' inner faces are at x = ±8 (±5 in the shaft); lava lies below the start.
#include <cmath>

#include "builtin_levels.h"
#include "content/object_templates.h"
#include "content/tile_catalogue.h"
#include "segments.h"

namespace vantorra::content::levels {

namespace {

using engine::Color;
namespace tpl = template_name;

constexpr int kInner = 8, kShaft = 5;
constexpr float kWallX = kInner - kPlayerRadius;
constexpr float kDashX = kInner - kMode3HalfBox, kShaftDashX = kShaft - kMode3HalfBox;
// A hop off a wall in mode 4 that clears a saw 3.5 units above where the hold begins.
constexpr float kHop = 0.4f, kSawAbove = 3.5f;

const Palette kForge{
    .wall = {1.0f, 0.55f, 0.25f, 1.0f},
    .block = {1.0f, 0.7f, 0.35f, 1.0f},
    .spike = {1.0f, 0.85f, 0.3f, 1.0f},
    .killer = {1.0f, 0.3f, 0.2f, 1.0f},
    .saw = {1.0f, 0.9f, 0.45f, 1.0f},
    .mirror = {1.0f, 0.95f, 0.85f, 1.0f},
    .line = {1.0f, 0.8f, 0.5f, 1.0f},
    .lava = {1.0f, 0.5f, 0.1f, 1.0f},
    .lavaDeep = {0.85f, 0.25f, 0.05f, 1.0f},
    .starA = {1.0f, 0.8f, 0.6f, 1.0f},
    .starB = {0.8f, 0.9f, 1.0f, 1.0f},
    .trace = {1.0f, 0.6f, 0.3f, 0.35f},
    .light = {1.0f, 0.6f, 0.3f, 0.3f},
    .wallTile = tile_name::kPlatformSquare,
    .killer2 = {},
};

// Saws on the wall of side `left` at the rows, and a hop over each; the holds of the route.
std::vector<RouteBuilder::Hold> SawHops(Course& c, bool left, std::initializer_list<int> rows) {
    std::vector<RouteBuilder::Hold> holds;
    for (int row : rows) {
        Saw(c.b, c.p, left ? -kInner : kInner - 1, row);
        holds.push_back({static_cast<float>(row) - kSawAbove, kHop});
    }
    return holds;
}

// With boosters: two saws six units apart on the left wall from `row`, cleared by a hop and a
// second thrust in mid-air as the player falls back.
void SawPair(Course& c, int row, std::vector<RouteBuilder::Hold>& holds) {
    Saw(c.b, c.p, -kInner, row);
    Saw(c.b, c.p, -kInner, row + 6);
    const float from = static_cast<float>(row) - kSawAbove;
    holds.push_back({from, kHop});
    holds.push_back({from + 5.0f, 0.5f});
}

void Opening(Course& c) {
    SteerGates(c, kInner, {{12, -2, 7}, {24, -8, 0}, {36, -3, 3}});
    c.r.Up(c.S(1));
}

void Dashes(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(1, 3, true);
    WallSpikes(b, p, kInner, true, 57, 62);
    WallSpikes(b, p, kInner, false, 66, 71);
    WallSpikes(b, p, kInner, true, 75, 80);
    WallSpikes(b, p, kInner, false, 84, 89);
    c.r.Dash(-kDashX).Up(54.0f).Tap().Dash(kDashX).Up(63.0f).Tap().Dash(-kDashX).Up(72.0f).Tap().Dash(kDashX);
    c.r.Up(81.0f).Tap().Dash(-kDashX).Up(c.S(2));
}

void Furnace(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(2, 4, false);  // gravity to the right
    c.r.Gravity(c.S(3), kWallX, SawHops(c, false, {111, 123, 135}));
    // Gravity to the left, and boosters: holds start anywhere, so hops follow each other.
    c.FlipAt(3);
    b.Add(tpl::kMode4Booster, 0.0f, 146.0f);
    c.r.Boosters();
    Killers(b, p, 3, 7, 168, 169);
    Killers(b, p, 3, 7, 204, 205);
    std::vector<RouteBuilder::Hold> holds;
    SawPair(c, 156, holds);
    SawPair(c, 171, holds);
    for (const auto& h : SawHops(c, true, {186})) holds.push_back(h);
    SawPair(c, 198, holds);
    for (const auto& h : SawHops(c, true, {216})) holds.push_back(h);
    SawPair(c, 225, holds);
    holds.push_back({236.5f, kHop});  // off the wall for mode 1
    c.r.Gravity(c.S(4), kWallX, holds);
}

void Portals(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.CentreView(c.S(4) - 7.0f, c.S(4) - 1.2f);
    c.SwitchAt(4, 1, false);
    // Curtains of killers that only the portals pass.
    Killers(b, p, -8, 7, 255, 257);
    Killers(b, p, -8, 7, 273, 275);
    Portal(b, 0.0f, 252.0f, -4.0f, 262.0f);
    Portal(b, -4.0f, 270.0f, 4.0f, 280.0f);
    b.Add(tpl::kCamPositioner, 0.0f, 266.0f);
    const float reach = kPortalRadius + kPlayerRadius;
    c.r.To(0.0f, 245.0f).Up(252.0f - reach).Teleport(-4.0f, 262.0f).Up(270.0f - reach).Teleport(4.0f, 280.0f);
    c.r.To(0.0f, 284.0f).Up(c.S(5));
}

void Shaft(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    Walls(b, p, kShaft, 285, 335);
    c.SwitchAt(5, 3, true);
    for (int k = 0; k < 7; ++k) WallSpikes(b, p, kShaft, k % 2 == 0, 294 + 6 * k, 296 + 6 * k);
    c.r.Dash(-kShaftDashX).Up(291.0f);
    for (float y = 291.0f; y < 330.0f; y += 6.0f) {
        c.r.Up(y).Tap().Dash(kShaftDashX).Up(y + 6.0f).Tap().Dash(-kShaftDashX);
        y += 6.0f;
    }
    c.r.Up(c.S(6));
}

void Cooling(Course& c) {
    c.SwitchAt(6, 4, false);
    c.r.Gravity(c.S(7), kWallX, SawHops(c, false, {351}));
}

void TiltedDashes(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(7, 3, true);
    WallSpikes(b, p, kInner, true, 372, 377);
    WallSpikes(b, p, kInner, false, 381, 386);
    WallSpikes(b, p, kInner, true, 390, 395);
    WallSpikes(b, p, kInner, false, 399, 404);
    Rotate(b, 366.0f, 10.0f);
    Rotate(b, 384.0f, -10.0f);
    Rotate(b, 402.0f, 0.0f);
    c.r.Dash(-kDashX).Up(369.0f).Tap().Dash(kDashX).Up(378.0f).Tap().Dash(-kDashX).Up(387.0f).Tap();
    c.r.Dash(kDashX).Up(396.0f).Tap().Dash(-kDashX).Up(c.S(8));
}

void Forge(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    c.SwitchAt(8, 4, true);  // gravity to the left
    b.Add(tpl::kMode4Booster, 0.0f, 410.0f);
    c.r.Boosters();
    Killers(b, p, 3, 7, 429, 430);
    Killers(b, p, 3, 7, 459, 460);
    Killers(b, p, 3, 7, 483, 484);
    std::vector<RouteBuilder::Hold> holds;
    SawPair(c, 417, holds);
    for (const auto& h : SawHops(c, true, {432})) holds.push_back(h);
    SawPair(c, 441, holds);
    for (const auto& h : SawHops(c, true, {459})) holds.push_back(h);
    SawPair(c, 468, holds);
    for (const auto& h : SawHops(c, true, {483})) holds.push_back(h);
    SawPair(c, 492, holds);
    holds.push_back({502.0f, kHop});  // off the wall for mode 1
    c.r.Gravity(c.S(9), kWallX, holds);
}

void Outro(Course& c, float end) {
    c.CentreView(c.S(9) - 7.0f, c.S(9) - 1.2f);
    c.SwitchAt(9, 1, false);
    c.r.To(0.0f, 510.0f).Up(end);
    Finale(c.b, end);
}

void Look(Course& c) {
    c.ColorsAt(0, {0.12f, 0.04f, 0.03f, 1.0f}, {1.0f, 0.6f, 0.3f, 1.0f});
    c.ColorsAt(1, {0.16f, 0.06f, 0.02f, 1.0f}, {1.0f, 0.75f, 0.3f, 1.0f});
    c.ColorsAt(2, {0.2f, 0.05f, 0.03f, 1.0f}, {1.0f, 0.45f, 0.25f, 1.0f});
    c.ColorsAt(3, {0.24f, 0.08f, 0.02f, 1.0f}, {1.0f, 0.85f, 0.4f, 1.0f}, 0.25f);
    c.ColorsAt(4, {0.05f, 0.05f, 0.14f, 1.0f}, {0.6f, 0.75f, 1.0f, 1.0f});
    c.ColorsAt(5, {0.14f, 0.07f, 0.03f, 1.0f}, {1.0f, 0.7f, 0.35f, 1.0f});
    c.ColorsAt(6, {0.08f, 0.05f, 0.08f, 1.0f}, {0.9f, 0.6f, 0.8f, 1.0f});
    c.ColorsAt(7, {0.18f, 0.06f, 0.03f, 1.0f}, {1.0f, 0.6f, 0.3f, 1.0f});
    c.ColorsAt(8, {0.26f, 0.09f, 0.02f, 1.0f}, {1.0f, 0.9f, 0.45f, 1.0f}, 0.25f);
    c.ColorsAt(9, {0.1f, 0.06f, 0.12f, 1.0f}, {1.0f, 0.95f, 0.8f, 1.0f});
    c.ZoomAt(3, 20.0f);
    c.ZoomBackAt(4);
    c.ZoomAt(5, 16.0f, 0.2f);
    c.ZoomBackAt(6);
    c.ZoomAt(8, 20.0f);
    c.ZoomBackAt(9);
    c.PulseBars(3, 4);
    c.PulseBars(8, 9);
}

void Scenery(Course& c) {
    LevelBuilder& b = c.b;
    const Palette& p = c.p;
    LavaFloor(b, p, -14, 13, -9);
    Walls(b, p, kInner, -9, 525);
    levels::Scenery(b, p, 0x536B7946u, kInner, -20, 530, 0.014f, tile_name::kDecoStripes);
    // Embers rising beside the walls, and the glow of the furnace along them.
    Scatter random(0x456D6272u);
    for (int y = -6; y <= 520; y += 4) {
        const int x = random.Next() < 0.5f ? -kInner - 3 - static_cast<int>(random.Next() * 3.0f)
                                           : kInner + 2 + static_cast<int>(random.Next() * 3.0f);
        b.Put("Foreground 2", x, y, tile_name::kDecoDiamond, {1.0f, 0.6f, 0.25f, 0.3f});
    }
    for (int y = 0; y <= 520; y += 6) {
        b.Put("PlayerLights", -kInner - 1, y, tile_name::kLightGlow, p.light);
        b.Put("PlayerLights", kInner, y + 3, tile_name::kLightGlow, p.light);
    }
}

}  // namespace

BuiltLevel Skyforge() {
    Course c("Skyforge", "Ascend", kForge);
    constexpr float kEnd = 520.0f;
    Scenery(c);
    Opening(c);
    Dashes(c);
    Furnace(c);
    Portals(c);
    Shaft(c);
    Cooling(c);
    TiltedDashes(c);
    Forge(c);
    Outro(c, kEnd);
    Look(c);
    return c.Finish(kEnd, {0.12f, 0.04f, 0.03f, 1.0f}, 3);
}

}  // namespace vantorra::content::levels
