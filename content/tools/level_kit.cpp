// The kit of the built-in levels: beat grid, record builder, tiles, objects and scenery.
#include "level_kit.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/object_templates.h"
#include "content/tile_catalogue.h"

namespace vantorra::content::levels {

using engine::Color;
using engine::Matrix4x4;
namespace tn = tile_name;
namespace tpl = template_name;

// ---------------------------------------------------------------- the music's grid

BeatGrid::BeatGrid(const std::string& music)
    : music_(music), design_(synth::FindDesign(music)), sections_(synth::SectionTimes(design_)) {}

// Turns a section's start in seconds into a height: at 5 units/s, a start at 11.2 s is y 56. An
// index equal to the section count gives the end of the music, so Section(i + 1) also works as the
// end of the last section; a larger index throws from at().
float BeatGrid::Section(size_t i) const {
    if (i == sections_.size()) return Length();
    return static_cast<float>(sections_.at(i).start * kMoveSpeed);
}

// ---------------------------------------------------------------- the record builder

void LevelBuilder::Put(std::string_view layer, int x, int y, std::string_view tile, Color color,
                       const Matrix4x4& transform) {
    // The key holds y before x, so ordering by key goes row by row. A second Put on the same cell
    // of a layer replaces the first.
    cells_[layer][{y, x}] = {tile, color, transform};
}

// Both ends are inclusive: a single column passes the same x twice, and a reversed range places
// nothing.
void LevelBuilder::Fill(std::string_view layer, int x0, int x1, int y0, int y1, std::string_view tile,
                        Color color, const Matrix4x4& transform) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(layer, x, y, tile, color, transform);
}

// Erasing cells that were never set does nothing.
void LevelBuilder::Erase(std::string_view layer, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) cells_[layer].erase({y, x});
}

// Fill in the returned row before the next Add, which may move the rows as objects_ grows.
PlacedObject& LevelBuilder::Add(std::string_view templateName, float x, float y) {
    PlacedObject& row = objects_.emplace_back();
    row.name = std::string(templateName) + "(Clone)";
    row.x = x;
    row.y = y;
    return row;
}

// Appends to the level without clearing it. A layer name absent from kLevelLayers is never looked
// up here, so its cells are not written.
void LevelBuilder::WriteInto(LevelData& level) {
    for (const LevelLayer& layer : kLevelLayers) {
        auto it = cells_.find(layer.sceneName);
        if (it == cells_.end()) continue;
        // The five arrays run in parallel: one index describes one cell, so each must grow by one
        // per pass.
        for (const auto& [key, cell] : it->second) {
            (level.*layer.tiles).emplace_back(cell.tile);
            (level.*layer.posesX).push_back(key.second);
            (level.*layer.posesY).push_back(key.first);
            (level.*layer.colors).push_back(cell.color);
            (level.*layer.transforms).push_back(cell.transform);
        }
    }
    // Stable, so objects at the same height keep the order in which they were added.
    std::stable_sort(objects_.begin(), objects_.end(),
                     [](const PlacedObject& a, const PlacedObject& b) { return a.y < b.y; });
    for (const PlacedObject& row : objects_) AppendObject(level, row);
}

float Scatter::Next() {
    // Unsigned wrap-around is part of the generator; the same seed gives the same sequence.
    state_ = state_ * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result stays below 1: at most 16777215 /
    // 16777216. Callers that scale it to a cell index rely on this.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

// ---------------------------------------------------------------- tiles

Matrix4x4 Quarter(bool pointRight) {
    Matrix4x4 m = Matrix4x4::identity();
    m(0, 0) = 0.0f;
    m(1, 1) = 0.0f;
    // For pointRight, up (0, 1) becomes (1, 0) as a column vector. The opposite signs make this a
    // rotation and not a mirror image.
    m(0, 1) = pointRight ? 1.0f : -1.0f;
    m(1, 0) = pointRight ? -1.0f : 1.0f;
    return m;
}

// The tables are static, so the returned reference stays valid after the call.
const Layers& GroupLayers(int group) {
    static const Layers first{"Platforms", "PlayerKillers", "Lava", "LavaTiles", "ReflectiveStuff"};
    static const Layers second{"Platforms2", "PlayerKillers2", "Lava2", "LavaTiles2", "ReflectiveStuff2"};
    if (group != 1 && group != 2) throw std::invalid_argument("no layer group " + std::to_string(group));
    return group == 1 ? first : second;
}

void Walls(LevelBuilder& b, const Palette& p, int inner, int y0, int y1, int group) {
    const std::string_view layer = GroupLayers(group).platforms;
    const std::string_view tile = p.wallTile.empty() ? tn::kPlatformSquare : p.wallTile;
    // A cell spans x to x + 1, hence the uneven columns: for inner 8, cells -9 and 8 have their
    // inner faces at -8 and 8.
    b.Fill(layer, -inner - 1, -inner - 1, y0, y1, tile, p.wall);
    b.Fill(layer, inner, inner, y0, y1, tile, p.wall);
}

void WallSpikes(LevelBuilder& b, const Palette& p, int inner, bool leftWall, int y0, int y1, int group) {
    // The first cell inside the wall: -8 or 7 for inner 8.
    const int x = leftWall ? -inner : inner - 1;
    b.Fill(GroupLayers(group).killers, x, x, y0, y1, tn::kSpike, p.spike, Quarter(leftWall));
}

void Killers(LevelBuilder& b, const Palette& p, int x0, int x1, int y0, int y1, int group) {
    // A killer2 with zero alpha counts as unset, and group 2 then keeps the common killer colour.
    b.Fill(GroupLayers(group).killers, x0, x1, y0, y1, tn::kKillerBlock,
           group == 2 && p.killer2.a > 0.0f ? p.killer2 : p.killer);
}

void Blocks(LevelBuilder& b, const Palette& p, int x0, int x1, int y0, int y1, int group) {
    b.Fill(GroupLayers(group).platforms, x0, x1, y0, y1, tn::kPlatformBlock, p.block);
}

void Saw(LevelBuilder& b, const Palette& p, int x, int y, int group) {
    b.Put(GroupLayers(group).killers, x, y, tn::kSaw, p.saw);
}

void MirrorInWall(LevelBuilder& b, const Palette& p, int column, int y0, int y1, int group) {
    const Layers& layers = GroupLayers(group);
    // Mirrors lie in another layer, so filling them would not replace the wall. Call this after
    // Walls with the same group; a later Walls would put the erased cells back.
    b.Erase(layers.platforms, column, column, y0, y1);
    b.Fill(layers.mirrors, column, column, y0, y1, tn::kReflectiveTile, p.mirror);
}

void LavaFloor(LevelBuilder& b, const Palette& p, int x0, int x1, int top) {
    b.Fill("Lava", x0, x1, top, top, tn::kLava, p.lava);
    // With top -7, the surface is row -7 and the deep lava fills rows -10 to -8.
    b.Fill("LavaTiles", x0, x1, top - 3, top - 1, tn::kLavaBlock, p.lavaDeep);
}

void Line(LevelBuilder& b, const Palette& p, int x, int y0, int y1) {
    b.Fill("Mode6Line", x, x, y0, y1, tn::kLineTile, p.line);
}

void Scenery(LevelBuilder& b, const Palette& p, uint32_t seed, int inner, int y0, int y1, float starDensity,
             std::string_view traceTile) {
    // Alpha and colour are drawn only where a star lands, so changing the density, the rows or the
    // order of draws reshuffles the stars that follow.
    Scatter random(seed);
    for (int y = y0; y <= y1; ++y)
        for (int x = -14; x <= 13; ++x)
            if (random.Next() < starDensity) {
                const float alpha = 0.3f + 0.4f * random.Next();
                Color c = random.Next() < 0.3f ? p.starB : p.starA;
                // Replaces the palette's own alpha with one from 0.3 to just under 0.7.
                c.a = alpha;
                b.Put("Background 4", x, y, tn::kDecoStar, c);
            }
    for (int y = y0 + 2; y <= y1; y += 6) {
        b.Put("Background 5", -inner - 3, y, traceTile, p.trace);
        // Half a step above its left partner, so the last one can pass y1: for rows -20 to 440 the
        // left ends at 438 and the right at 441.
        b.Put("Background 5", inner + 2, y + 3, traceTile, p.trace);
    }
}

// ---------------------------------------------------------------- objects

void Switcher(LevelBuilder& b, int mode, float y, bool left) {
    b.Add(SwitcherTemplateName(mode), 0.0f, y).switchLeft = left;
}

void Colors(LevelBuilder& b, float y, Color background, Color tint, float rate, bool changeBackground) {
    PlacedObject& row = b.Add(tpl::kColorChanger, 0.0f, y);
    row.colorForBack = background;
    row.colorForTint = tint;
    row.colorChangeTime = rate;
    // When false, the background colour is still stored but flagged as unused, which leaves a
    // change of tint only.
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
    row.zoomMagnitude = kViewHalfHeight;
    row.zoomLerpTime = 0.2f;
    row.zoomBackToDefault = true;
}

void Rotate(LevelBuilder& b, float y, float degrees) {
    PlacedObject& row = b.Add(tpl::kRotateObject, 0.0f, y);
    row.rotateMagnitude = degrees;
    row.rotateLerpTime = 0.12f;
}

void Pulser(LevelBuilder& b, float y) { b.Add(tpl::kPulser, 0.0f, y); }

PlacedObject& Portal(LevelBuilder& b, float x, float y, float exitX, float exitY) {
    PlacedObject& portal = b.Add(tpl::kPortal, x, y);
    portal.portalEndX = exitX;
    portal.portalEndY = exitY;
    return portal;
}

void Finale(LevelBuilder& b, float end) {
    // The three must come in this order before the finish: for end 420 they sit at 410, 414 and
    // 416.
    b.Add(tpl::kCamFreezer2, 0.0f, end - 10.0f);
    b.Add(tpl::kEndingSequence, 0.0f, end - 6.0f);
    b.Add(tpl::kFadeOut, 0.0f, end - 4.0f);
}

}  // namespace vantorra::content::levels
