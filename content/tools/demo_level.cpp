// The demo level "Neon Ascent": its layout, objects and reference route.
#include "demo_level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "content/object_templates.h"
#include "content/tile_catalogue.h"

namespace vantorra::content::demo {

namespace {

using engine::Color;
using engine::Matrix4x4;
namespace tn = tile_name;
namespace tpl = template_name;

// ---------------------------------------------------------------- colours

constexpr Color kWallColor{0.35f, 0.75f, 1.0f, 1.0f};
constexpr Color kFunnelColor{0.5f, 0.85f, 1.0f, 1.0f};
constexpr Color kSpikeColor{1.0f, 0.3f, 0.45f, 1.0f};
constexpr Color kKillerColor{1.0f, 0.2f, 0.35f, 1.0f};
constexpr Color kSawColor{1.0f, 0.45f, 0.3f, 1.0f};
constexpr Color kMirrorColor{0.85f, 0.95f, 1.0f, 1.0f};
constexpr Color kLineColor{0.75f, 0.55f, 1.0f, 1.0f};
constexpr Color kLavaColor{1.0f, 0.5f, 0.1f, 1.0f};
constexpr Color kLavaDeepColor{0.9f, 0.3f, 0.05f, 1.0f};

// Spikes point up; these turn them to point right (out of a left wall) or left.
Matrix4x4 Quarter(bool pointRight) {
    Matrix4x4 m = Matrix4x4::identity();
    m(0, 0) = 0.0f;
    m(1, 1) = 0.0f;
    m(0, 1) = pointRight ? 1.0f : -1.0f;
    m(1, 0) = pointRight ? -1.0f : 1.0f;
    return m;
}

// ---------------------------------------------------------------- the record builder

struct CellValue {
    std::string_view tile;
    Color color;
    Matrix4x4 transform;
};

class LevelBuilder {
   public:
    void Put(std::string_view layer, int x, int y, std::string_view tile, Color color,
             const Matrix4x4& transform = Matrix4x4::identity()) {
        cells_[layer][{y, x}] = {tile, color, transform};
    }
    // Every cell of the inclusive box.
    void Fill(std::string_view layer, int x0, int x1, int y0, int y1, std::string_view tile, Color color,
              const Matrix4x4& transform = Matrix4x4::identity()) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Put(layer, x, y, tile, color, transform);
    }
    void Erase(std::string_view layer, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_[layer].erase({y, x});
    }
    // A placed object; the caller sets the values of the settings components its template
    // carries, the other columns keep the defaults the writer uses for an absent component.
    PlacedObject& Add(std::string_view templateName, float x, float y) {
        PlacedObject& row = objects_.emplace_back();
        row.name = std::string(templateName) + "(Clone)";
        row.x = x;
        row.y = y;
        return row;
    }

    // Cells layer by layer in the writer's walk (rows from the lowest y up, each by rising x);
    // objects bottom to top.
    void WriteInto(LevelData& level) {
        for (const LevelLayer& layer : kLevelLayers) {
            auto it = cells_.find(layer.sceneName);
            if (it == cells_.end()) continue;
            for (const auto& [key, cell] : it->second) {
                (level.*layer.tiles).emplace_back(cell.tile);
                (level.*layer.posesX).push_back(key.second);
                (level.*layer.posesY).push_back(key.first);
                (level.*layer.colors).push_back(cell.color);
                (level.*layer.transforms).push_back(cell.transform);
            }
        }
        std::stable_sort(objects_.begin(), objects_.end(),
                         [](const PlacedObject& a, const PlacedObject& b) { return a.y < b.y; });
        for (const PlacedObject& row : objects_) AppendObject(level, row);
    }

   private:
    std::map<std::string_view, std::map<std::pair<int, int>, CellValue>> cells_;  // key (y, x)
    std::vector<PlacedObject> objects_;
};

// A small deterministic generator for the scattered decoration.
class Scatter {
   public:
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

   private:
    uint32_t state_ = 0x4E656F6Eu;
};

// ---------------------------------------------------------------- objects

void Switcher(LevelBuilder& b, int mode, float y, bool left) {
    b.Add(SwitcherTemplateName(mode), 0.0f, y).switchLeft = left;
}

void Colors(LevelBuilder& b, float y, Color background, Color tint, float rate,
            bool changeBackground = true) {
    PlacedObject& row = b.Add(tpl::kColorChanger, 0.0f, y);
    row.colorForBack = background;
    row.colorForTint = tint;
    row.colorChangeTime = rate;
    row.changeColor = changeBackground;
    row.changeTint = true;
}

void Zoom(LevelBuilder& b, float y, float size, float rate) {
    PlacedObject& row = b.Add(tpl::kZoomObject, 0.0f, y);
    row.zoomMagnitude = size;
    row.zoomLerpTime = rate;
}

void ZoomBack(LevelBuilder& b, float y) {
    PlacedObject& row = b.Add(tpl::kZoomObject, 0.0f, y);
    row.zoomMagnitude = 18.0f;
    row.zoomLerpTime = 0.2f;
    row.zoomBackToDefault = true;
}

void Rotate(LevelBuilder& b, float y, float degrees) {
    PlacedObject& row = b.Add(tpl::kRotateObject, 0.0f, y);
    row.rotateMagnitude = degrees;
    row.rotateLerpTime = 0.12f;
}

// ---------------------------------------------------------------- tiles

constexpr int kLeftWall = -9;  // cell column of the left wall; its inner face is at x = -8
constexpr int kRightWall = 8;  // the right wall; inner face at x = 8

void Walls(LevelBuilder& b, int y0, int y1) {
    b.Fill("Platforms", kLeftWall, kLeftWall, y0, y1, tn::kPlatformSquare, kWallColor);
    b.Fill("Platforms", kRightWall, kRightWall, y0, y1, tn::kPlatformSquare, kWallColor);
}

// Spikes along the inside of a wall, cells y0..y1.
void WallSpikes(LevelBuilder& b, bool leftWall, int y0, int y1) {
    const int x = leftWall ? kLeftWall + 1 : kRightWall - 1;
    b.Fill("PlayerKillers", x, x, y0, y1, tn::kSpike, kSpikeColor, Quarter(leftWall));
}

// A killer bar over the cells x0..x1 of rows y0..y1.
void Killers(LevelBuilder& b, int x0, int x1, int y0, int y1) {
    b.Fill("PlayerKillers", x0, x1, y0, y1, tn::kKillerBlock, kKillerColor);
}

// A platform block (deadly in mode 1, a wall in the other modes).
void Blocks(LevelBuilder& b, int x0, int x1, int y0, int y1) {
    b.Fill("Platforms", x0, x1, y0, y1, tn::kPlatformBlock, kFunnelColor);
}

void Decoration(LevelBuilder& b) {
    Scatter random;
    // Stars behind everything.
    for (int y = -20; y <= 445; ++y)
        for (int x = -14; x <= 13; ++x)
            if (random.Next() < 0.018f) {
                const float alpha = 0.3f + 0.4f * random.Next();
                const bool warm = random.Next() < 0.3f;
                b.Put("Background 4", x, y, tn::kDecoStar,
                      warm ? Color{1.0f, 0.8f, 0.9f, alpha} : Color{0.7f, 0.85f, 1.0f, alpha});
            }
    // Circuit traces outside the walls.
    for (int y = -8; y <= 440; y += 6) {
        b.Put("Background 5", kLeftWall - 2, y, tn::kDecoCircuit, Color{0.3f, 0.7f, 1.0f, 0.4f});
        b.Put("Background 5", kRightWall + 2, y + 3, tn::kDecoCircuit, Color{0.3f, 0.7f, 1.0f, 0.4f});
    }
    // A faint grid over the open field of the camera freeze.
    for (int y = 130; y <= 168; y += 3)
        for (int x = -9; x <= 8; x += 3)
            b.Put("Background 5", x, y, tn::kDecoGrid, Color{0.3f, 1.0f, 0.8f, 0.25f});
    // Chevrons pointing into the funnel.
    for (int y : {334, 336}) {
        b.Put("Foreground 1", -1, y, tn::kDecoChevron, Color{0.5f, 1.0f, 0.9f, 0.55f});
        b.Put("Foreground 1", 0, y, tn::kDecoChevron, Color{0.5f, 1.0f, 0.9f, 0.55f});
    }
    // Lights along the walls.
    for (int y = 0; y <= 430; y += 10) {
        if (y > 128 && y < 182) continue;  // no walls over the open field
        b.Put("PlayerLights", kLeftWall, y, tn::kLightGlow, Color{0.4f, 0.75f, 1.0f, 0.3f});
        b.Put("PlayerLights", kRightWall, y + 5, tn::kLightGlow, Color{0.4f, 0.75f, 1.0f, 0.3f});
    }
    // Beams marking the mode 6 lines.
    for (int y = 352; y <= 400; y += 8) {
        b.Put("PlayerLights", -4, y, tn::kLightBeam, Color{0.7f, 0.5f, 1.0f, 0.25f});
        b.Put("PlayerLights", 3, y + 4, tn::kLightBeam, Color{0.7f, 0.5f, 1.0f, 0.25f});
    }
}

void Layout(LevelBuilder& b) {
    // ---- lava below the start
    b.Fill("Lava", -14, 13, -10, -10, tn::kLava, kLavaColor);
    b.Fill("LavaTiles", -14, 13, -13, -11, tn::kLavaBlock, kLavaDeepColor);
    Walls(b, -9, 128);
    Walls(b, 182, 440);

    // ---- mode 1: weave through the bars (gaps of 5 to 9 units)
    Killers(b, -8, -2, 15, 15);
    Killers(b, 1, 7, 25, 25);
    Killers(b, -4, 3, 35, 35);
    Killers(b, -8, -4, 45, 45);
    Killers(b, 3, 7, 45, 45);
    Killers(b, -8, 0, 55, 55);
    Killers(b, -1, 7, 62, 62);

    // ---- mode 2: wall spikes, a mirror in the left wall, then the open field
    WallSpikes(b, false, 96, 101);
    b.Erase("Platforms", kLeftWall, kLeftWall, 106, 112);
    b.Fill("ReflectiveStuff", kLeftWall, kLeftWall, 106, 112, tn::kReflectiveTile, kMirrorColor);
    Killers(b, 3, 4, 136, 137);
    b.Put("PlayerKillers", 0, 145, tn::kSaw, kSawColor);
    b.Put("PlayerKillers", 5, 152, tn::kSaw, kSawColor);
    Killers(b, -4, -3, 160, 161);
    // Back in mode 1 after the open field, two steps lead in to the walls; they reach past the
    // screen wrap, so nobody stays outside the walls.
    Blocks(b, -13, -11, 176, 178);
    Blocks(b, 10, 12, 176, 178);
    Blocks(b, -13, -10, 179, 181);
    Blocks(b, 9, 12, 179, 181);

    // ---- mode 3: spikes on alternating walls
    WallSpikes(b, true, 203, 208);
    WallSpikes(b, false, 216, 221);
    WallSpikes(b, true, 229, 234);

    // ---- mode 4: a saw on each wall to hop over, and a bar that sends the player left
    b.Put("PlayerKillers", kLeftWall + 1, 254, tn::kSaw, kSawColor);
    b.Put("PlayerKillers", kRightWall - 1, 275, tn::kSaw, kSawColor);
    Killers(b, 1, 7, 287, 288);

    // ---- mode 5: rows that leave the middle open
    Killers(b, -8, -3, 302, 303);
    Killers(b, 2, 7, 314, 315);
    Killers(b, -8, -3, 326, 327);

    // ---- mode 1: the funnel into the portal (opening 12, 10, 8, then 4 units)
    Blocks(b, -8, -7, 338, 339);
    Blocks(b, 6, 7, 338, 339);
    Blocks(b, -8, -6, 340, 341);
    Blocks(b, 5, 7, 340, 341);
    Blocks(b, -8, -5, 342, 343);
    Blocks(b, 4, 7, 342, 343);
    Blocks(b, -8, -3, 344, 349);
    Blocks(b, 2, 7, 344, 349);

    // ---- mode 6: two lines, killers on them in turn
    b.Fill("Mode6Line", -4, -4, 351, 403, tn::kLineTile, kLineColor);
    b.Fill("Mode6Line", 3, 3, 351, 403, tn::kLineTile, kLineColor);
    Killers(b, 3, 3, 364, 365);
    Killers(b, -4, -4, 374, 375);
    Killers(b, 3, 3, 384, 385);
    Killers(b, -4, -4, 394, 395);

    // ---- mode 1 finale
    Killers(b, -8, -3, 410, 410);
    Killers(b, 2, 7, 410, 410);
    Killers(b, -8, -6, 418, 418);
    Killers(b, -1, 0, 418, 418);
    Killers(b, 5, 7, 418, 418);

    Decoration(b);
}

void Objects(LevelBuilder& b) {
    // Colours at the music's sections: intro, groove, open field, build, drop, lines (tint only),
    // finale.
    Colors(b, 4.0f, {0.03f, 0.05f, 0.16f, 1.0f}, {0.35f, 0.8f, 1.0f, 1.0f}, 0.15f);
    Colors(b, 75.0f, {0.09f, 0.03f, 0.17f, 1.0f}, {1.0f, 0.4f, 0.85f, 1.0f}, 0.15f);
    Colors(b, 130.0f, {0.01f, 0.09f, 0.13f, 1.0f}, {0.25f, 1.0f, 0.8f, 1.0f}, 0.2f);
    Colors(b, 225.0f, {0.15f, 0.05f, 0.04f, 1.0f}, {1.0f, 0.6f, 0.25f, 1.0f}, 0.15f);
    Colors(b, 300.0f, {0.12f, 0.01f, 0.12f, 1.0f}, {1.0f, 0.25f, 0.6f, 1.0f}, 0.3f);
    Colors(b, 356.0f, Color::black(), {0.6f, 0.5f, 1.0f, 1.0f}, 0.2f, false);
    Colors(b, 404.0f, {0.1f, 0.02f, 0.08f, 1.0f}, {1.0f, 0.85f, 0.35f, 1.0f}, 0.2f);
    // A pulse at the groove and on every bar of the drop (one bar = 4 beats at 128 bpm = 9.375 units).
    b.Add(tpl::kPulser, 0.0f, 75.0f);
    for (int bar = 0; bar <= 14; ++bar) b.Add(tpl::kPulser, 0.0f, 300.0f + 9.375f * static_cast<float>(bar));

    Zoom(b, 50.0f, 21.0f, 0.15f);
    ZoomBack(b, 66.0f);
    Switcher(b, 2, 72.0f, false);
    b.Add(tpl::kCamFreezer1, 0.0f, 128.0f);
    Zoom(b, 131.0f, 21.0f, 0.15f);
    b.Add(tpl::kReflectiveWall, -6.0f, 152.0f);
    b.Add(tpl::kReflectiveBlock, -5.5f, 156.0f);
    b.Add(tpl::kCamFreezer1, 0.0f, 165.0f);
    Switcher(b, 1, 166.0f, false);
    Switcher(b, 3, 190.0f, true);
    Rotate(b, 205.0f, 8.0f);
    Rotate(b, 222.0f, -8.0f);
    Rotate(b, 236.0f, 0.0f);
    Switcher(b, 4, 240.0f, true);
    b.Add(tpl::kMode4Booster, 0.0f, 244.0f);
    Switcher(b, 4, 264.0f, false);
    Switcher(b, 4, 280.0f, true);
    Switcher(b, 5, 289.5f, false);
    Switcher(b, 1, 332.0f, false);
    PlacedObject& portal = b.Add(tpl::kPortal, 0.0f, 346.0f);
    portal.portalEndX = 0.0f;
    portal.portalEndY = 353.0f;
    Switcher(b, 6, 355.0f, false);
    Zoom(b, 357.0f, 15.5f, 0.2f);
    Switcher(b, 1, 401.0f, false);
    ZoomBack(b, 403.0f);
    b.Add(tpl::kCamFreezer2, 0.0f, 423.0f);
    b.Add(tpl::kEndingSequence, 0.0f, 427.0f);
    b.Add(tpl::kFadeOut, 0.0f, 429.0f);
}

// ---------------------------------------------------------------- route helpers

// Where a switcher's mode takes over: when the player has left its band.
constexpr float kSwitchDelay = kTriggerBandHeight * 0.5f + kPlayerRadius;
constexpr float kWallX = kWallInnerX - kPlayerRadius;  // the centre of a player at a wall
constexpr float kDashWallX = kWallInnerX - kMode3HalfBox;

class RouteBuilder {
   public:
    explicit RouteBuilder(float x, float y) { points_.push_back({x, y, 1, RoutePoint::Move::Path}); }
    RoutePoint last() const { return points_.back(); }
    // Moves to (x, y) in `mode`.
    RouteBuilder& To(float x, float y, int mode) {
        points_.push_back({x, y, mode, RoutePoint::Move::Path});
        return *this;
    }
    RouteBuilder& Up(float y, int mode) { return To(last().x, y, mode); }
    // A diagonal of mode 2 to the x given (it rises as far as it moves sideways).
    RouteBuilder& Diagonal(float x) { return To(x, last().y + std::abs(x - last().x), 2); }
    // A dash of mode 3 to the x given.
    RouteBuilder& Dash(float x) {
        return To(x, last().y + std::abs(x - last().x) * kMoveSpeed / kDashSpeed, 3);
    }
    RouteBuilder& Jump(float x, int mode) {
        points_.push_back({x, last().y, mode, RoutePoint::Move::Jump});
        return *this;
    }
    RouteBuilder& Teleport(float x, float y, int mode) {
        points_.push_back({x, y, mode, RoutePoint::Move::Teleport});
        return *this;
    }
    // Mode 4 from the current point to height yEnd: gravity toward the side given, thrust while
    // holding from height holdFrom for holdSeconds. Sampled every 0.1 s.
    RouteBuilder& Gravity(bool left, float yEnd, float holdFrom = 1e9f, float holdSeconds = 0.0f) {
        constexpr float kDt = 0.02f;
        float x = last().x, y = last().y;
        int step = 0;
        while (y < yEnd) {
            const bool holding = y >= holdFrom && y < holdFrom + holdSeconds * kMoveSpeed;
            const float toward = left ? -1.0f : 1.0f;
            const float a = toward * kMode4Gravity - (holding ? toward * kMode4Thrust : 0.0f);
            vx_ += a * kDt;
            x += vx_ * kDt;
            if (x < -kWallX || x > kWallX) {
                x = std::clamp(x, -kWallX, kWallX);
                vx_ = 0.0f;
            }
            y = std::min(y + kMoveSpeed * kDt, yEnd);
            if (++step % 5 == 0 || y >= yEnd) To(x, y, 4);
        }
        return *this;
    }
    std::vector<RoutePoint> Take() { return std::move(points_); }

   private:
    std::vector<RoutePoint> points_;
    float vx_ = 0.0f;
};

}  // namespace

LevelData BuildDemoLevel() {
    LevelData level;
    level.name = std::string(kTitle);
    level.userName = "Vantorra";
    level.comment = "Six ways to rise: weave, zigzag, dash, fall, sling and hop to the top.";
    level.Difficulty = 2;
    level.music = std::string(kMusic);
    level.endPos = kEndPos;
    level.baseColor = {0.03f, 0.05f, 0.16f, 1.0f};
    level.whichBackground = 3;
    LevelBuilder builder;
    Layout(builder);
    Objects(builder);
    builder.WriteInto(level);
    return level;
}

std::vector<RoutePoint> DemoRoute() {
    RouteBuilder r(0.0f, 0.0f);
    // Mode 1: through the gaps of the bars.
    r.To(3.5f, 12.0f, 1).Up(16.5f, 1).To(-3.5f, 23.0f, 1).Up(26.5f, 1).To(-6.0f, 33.0f, 1).Up(36.5f, 1);
    r.To(0.0f, 43.0f, 1)
        .Up(46.5f, 1)
        .To(4.5f, 53.0f, 1)
        .Up(56.5f, 1)
        .To(-4.5f, 61.0f, 1)
        .Up(72.0f + kSwitchDelay, 1);
    // Mode 2: to the right wall, across to the mirror, which sends the player back; the open
    // field from the freezer at 128 on.
    r.Diagonal(kWallX).Up(93.0f, 2).Diagonal(-kWallX).Diagonal(kWallX).Up(129.0f, 2);
    r.Diagonal(-kWallX).Diagonal(kWallX).Diagonal(-0.25f);
    // Mode 1: back between the walls.
    r.To(0.0f, 170.0f, 1).Up(190.0f + kSwitchDelay, 1);
    // Mode 3: a dash whenever the other wall is clear.
    r.Dash(-kDashWallX).Up(200.0f, 3).Dash(kDashWallX).Up(211.0f, 3).Dash(-kDashWallX).Up(224.0f, 3);
    r.Dash(kDashWallX).Up(240.0f + kSwitchDelay, 3);
    // Mode 4: fall left, hop over the left spikes, fall right, hop over the right spikes, fall left.
    r.To(kWallX, 240.0f + kSwitchDelay, 4);
    r.Gravity(true, 264.0f + kSwitchDelay, 250.5f, 0.4f);
    r.Gravity(false, 280.0f + kSwitchDelay, 272.0f, 0.45f);
    r.Gravity(true, 289.5f + kSwitchDelay);
    // Mode 5: one sling from the left wall into the open middle.
    r.Up(299.0f, 5).Jump(0.0f, 5).Up(332.0f + kSwitchDelay, 5);
    // Mode 1: up the funnel into the portal, out at its exit.
    r.Up(346.0f - kPortalRadius - kPlayerRadius, 1).Teleport(0.0f, 353.0f, 1).Up(355.0f + kSwitchDelay, 1);
    // Mode 6: the first hop is automatic; then a hop before each killer.
    constexpr float kLineEdge = 3.35f;  // the near edge of a line's collider
    r.Jump(kLineEdge, 6).Up(360.0f, 6).Jump(-kLineEdge, 6).Up(370.0f, 6).Jump(kLineEdge, 6).Up(380.0f, 6);
    r.Jump(-kLineEdge, 6).Up(390.0f, 6).Jump(kLineEdge, 6).Up(401.0f + kSwitchDelay, 6);
    // Mode 1: the last two bars, then out of the frozen view to the finish.
    r.To(0.0f, 409.0f, 1).Up(411.5f, 1).To(3.0f, 417.0f, 1).Up(419.5f, 1).To(0.0f, 424.0f, 1).Up(kEndPos, 1);
    return r.Take();
}

}  // namespace vantorra::content::demo
