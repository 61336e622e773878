// The tile catalogue and the tile pictures.
#include "content/tile_catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "art_shapes.h"
#include "engine/art.h"
#include "engine/sprite.h"

namespace vantorra::content {

namespace {

using engine::ArtCanvas;
using engine::Color;
using engine::TileColliderType;
using engine::Vector2;
using G = TilePaletteGroup;
namespace tn = tile_name;

// The pictures are drawn in white at varying alpha, and the hue comes from the colour in the
// design table, so retinting a tile needs no new picture.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color White(float a) { return {1, 1, 1, a}; }
// Drawing functions work in picture coordinates from 0 to 1 on both axes, whatever the pixel size,
// so the centre is at 0.5.
constexpr Vector2 kMid{0.5f, 0.5f};
constexpr float kPi = 3.14159265f;

// clang-format off
// Catalogue order is palette order. Append new tiles at the end of their group's ids; never
// rename or reuse a name.
constexpr std::array<TileDesign, 23> kDesigns = {{
    {tn::kPlatformBlock,  "t00", Category::Platforms,       G::Platforms,  "block",           {1.0f, 1.0f}, {0.35f, 0.75f, 1.0f, 1.0f},  TileColliderType::Grid},
    {tn::kPlatformSquare, "t01", Category::Platforms,       G::Platforms,  "tile_square",     {1.0f, 1.0f}, {0.4f, 0.9f, 1.0f, 1.0f},    TileColliderType::Grid},
    {tn::kPlatformBrick,  "t02", Category::Platforms,       G::Platforms,  "tile_brick",      {1.0f, 1.0f}, {0.55f, 0.6f, 1.0f, 1.0f},   TileColliderType::Grid},
    {tn::kPlatformGlass,  "t03", Category::Platforms,       G::Platforms,  "tile_glass",      {1.0f, 1.0f}, {0.6f, 1.0f, 0.95f, 1.0f},   TileColliderType::Grid},
    {tn::kSpike,          "t10", Category::PlayerKillers,   G::Killers,    "spike",           {0.8f, 0.8f}, {1.0f, 0.25f, 0.4f, 1.0f},   TileColliderType::Sprite},
    {tn::kKillerBlock,    "t11", Category::PlayerKillers,   G::Killers,    "tile_killer",     {1.0f, 1.0f}, {1.0f, 0.2f, 0.35f, 1.0f},   TileColliderType::Grid},
    {tn::kSaw,            "t12", Category::PlayerKillers,   G::Killers,    "tile_saw",        {0.9f, 0.9f}, {1.0f, 0.35f, 0.3f, 1.0f},   TileColliderType::Sprite},
    {tn::kLava,           "t20", Category::Lava,            G::Lava,       "lava",            {1.0f, 1.0f}, {1.0f, 0.45f, 0.1f, 1.0f},   TileColliderType::Grid},
    {tn::kLavaBlock,      "t21", Category::LavaTiles,       G::Lava,       "tile_lava_block", {1.0f, 1.0f}, {1.0f, 0.35f, 0.05f, 1.0f},  TileColliderType::Grid},
    {tn::kReflectiveTile, "t30", Category::ReflectiveStuff, G::Mirrors,    "tile_mirror",     {1.0f, 1.0f}, {0.85f, 0.95f, 1.0f, 1.0f},  TileColliderType::Grid},
    {tn::kLineTile,       "t40", Category::Line,            G::Lines,      "tile_line",       {0.3f, 1.0f}, {0.75f, 0.55f, 1.0f, 1.0f},  TileColliderType::Sprite},
    {tn::kDecoFill,       "t50", Category::Platforms,       G::Decoration, "square",          {1.0f, 1.0f}, {0.2f, 0.3f, 0.6f, 0.35f},   TileColliderType::None},
    {tn::kDecoGrid,       "t51", Category::Platforms,       G::Decoration, "deco_grid",       {1.0f, 1.0f}, {0.4f, 0.6f, 1.0f, 0.35f},   TileColliderType::None},
    {tn::kDecoOutline,    "t52", Category::Platforms,       G::Decoration, "deco_outline",    {1.0f, 1.0f}, {0.5f, 0.8f, 1.0f, 0.5f},    TileColliderType::None},
    {tn::kDecoStripes,    "t53", Category::Platforms,       G::Decoration, "deco_stripes",    {1.0f, 1.0f}, {0.6f, 0.5f, 1.0f, 0.35f},   TileColliderType::None},
    {tn::kDecoCircuit,    "t54", Category::Platforms,       G::Decoration, "deco_circuit",    {1.0f, 1.0f}, {0.3f, 1.0f, 0.8f, 0.45f},   TileColliderType::None},
    {tn::kDecoDots,       "t55", Category::Platforms,       G::Decoration, "deco_dots",       {1.0f, 1.0f}, {0.8f, 0.8f, 1.0f, 0.45f},   TileColliderType::None},
    {tn::kDecoChevron,    "t56", Category::Platforms,       G::Decoration, "deco_chevron",    {1.0f, 1.0f}, {0.5f, 1.0f, 0.9f, 0.5f},    TileColliderType::None},
    {tn::kDecoStar,       "t57", Category::Platforms,       G::Decoration, "star",            {0.6f, 0.6f}, {1.0f, 1.0f, 1.0f, 0.6f},    TileColliderType::None},
    {tn::kDecoDiamond,    "t58", Category::Platforms,       G::Decoration, "diamond",         {0.7f, 0.7f}, {0.7f, 0.6f, 1.0f, 0.5f},    TileColliderType::None},
    {tn::kDecoRing,       "t59", Category::Platforms,       G::Decoration, "ring",            {1.0f, 1.0f}, {0.5f, 0.9f, 1.0f, 0.5f},    TileColliderType::None},
    {tn::kLightGlow,      "t60", Category::Platforms,       G::Lights,     "glow",            {3.0f, 3.0f}, {0.5f, 0.8f, 1.0f, 0.35f},   TileColliderType::None},
    {tn::kLightBeam,      "t61", Category::Platforms,       G::Lights,     "light_beam",      {1.0f, 4.0f}, {0.6f, 0.7f, 1.0f, 0.3f},    TileColliderType::None},
}};
// clang-format on

// ---------------------------------------------------------------- pictures

using D = art_shapes::Shape;
using art_shapes::Bar;
using art_shapes::Box;

// Shapes are signed distance functions, negative inside, so adding an amount moves the outline
// inwards. With by = 0.035, a point 0.1 inside goes from -0.1 to -0.065, and the new edge lies
// where the old distance was -0.035. The lambda captures by copy, so the result outlives the
// arguments.
D Inset(D shape, float by) {
    return [=](Vector2 p) { return shape(p) + by; };
}

// A neon solid: dim body, a bright rim just inside the outline and a faint inner line.
void Solid(ArtCanvas& c, const D& shape, float bodyAlpha) {
    // The body goes down first so that both lines are drawn on top of it.
    c.Fill(shape, White(bodyAlpha));
    // The inset is half the stroke width, so the rim covers depths 0 to 0.07 and does not spill
    // over the outline. Keep that ratio when changing the width.
    c.Stroke(Inset(shape, 0.035f), 0.07f, kWhite);
    // Centred at depth 0.13, this line covers about 0.1175 to 0.1425, leaving a gap of dim body
    // between it and the rim.
    c.Stroke(Inset(shape, 0.13f), 0.025f, White(0.6f));
}

// The box takes half extents, so 0.5 fills the picture from edge to edge and neighbouring tiles
// touch.
void DrawSquare(ArtCanvas& c) { Solid(c, Box(kMid, {0.5f, 0.5f}, 0.05f), 0.4f); }

// Repeats the body and rim steps of Solid by hand, because the mortar has to go between them.
void DrawBrick(ArtCanvas& c) {
    D outline = Box(kMid, {0.5f, 0.5f}, 0.05f);
    c.Fill(outline, White(0.4f));
    // The bars end at 0.06 and 0.94, inside the 0.07 wide rim that is drawn over them.
    for (float y : {0.33f, 0.66f}) c.Fill(Bar({0.06f, y}, {0.94f, y}, 0.02f), White(0.85f));
    // Each seam starts on a row boundary and runs one row of 0.33. The middle row has seams at a
    // quarter and three quarters, the outer rows at the half, which gives the staggered brick
    // pattern.
    for (Vector2 seam :
         {Vector2{0.5f, 0.0f}, Vector2{0.25f, 0.33f}, Vector2{0.75f, 0.33f}, Vector2{0.5f, 0.66f}})
        c.Fill(Bar(seam, {seam.x, seam.y + 0.33f}, 0.02f), White(0.85f));
    c.Stroke(Inset(outline, 0.035f), 0.07f, kWhite);
}

// The body is far fainter than in the other solid tiles, so what lies behind shows through. The
// two glints are parallel, along x + y = 0.75 and x + y = 1.15.
void DrawGlass(ArtCanvas& c) {
    D outline = Box(kMid, {0.5f, 0.5f}, 0.08f);
    c.Fill(outline, White(0.18f));
    c.Fill(Bar({0.2f, 0.55f}, {0.55f, 0.2f}, 0.035f), White(0.55f));
    c.Fill(Bar({0.35f, 0.8f}, {0.8f, 0.35f}, 0.02f), White(0.45f));
    c.Stroke(Inset(outline, 0.03f), 0.05f, kWhite);
}

void DrawKiller(ArtCanvas& c) {
    D outline = Box(kMid, {0.5f, 0.5f}, 0.12f);
    c.Fill(outline, White(0.45f));
    c.Fill(Bar({0.28f, 0.28f}, {0.72f, 0.72f}, 0.06f), kWhite);
    c.Fill(Bar({0.28f, 0.72f}, {0.72f, 0.28f}, 0.06f), kWhite);
    c.Stroke(Inset(outline, 0.035f), 0.07f, kWhite);
}

// Places 24 points in steps of 15 degrees, with even ones at radius 0.49 and odd ones at 0.36,
// which makes 12 teeth. Point 0 is (0.99, 0.5), so the tips stay just within the picture.
void DrawSaw(ArtCanvas& c) {
    std::vector<Vector2> teeth;
    for (int i = 0; i < 24; ++i) {
        float a = static_cast<float>(i) * kPi / 12.0f;
        float r = i % 2 == 0 ? 0.49f : 0.36f;
        teeth.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
    }
    // The lambda owns a copy of the points, because Inset copies the shape again and must not
    // depend on the local vector.
    D shape = [teeth](Vector2 p) { return engine::sdf::Polygon(p, teeth); };
    // The glow comes before the solid so that the body and rim cover its inner part.
    c.Glow(shape, 0.05f, White(0.4f));
    Solid(c, shape, 0.45f);
    c.Fill([](Vector2 p) { return engine::sdf::Circle(p, kMid, 0.08f); }, kWhite);
}

void DrawLavaBlock(ArtCanvas& c) {
    // Alpha rises from 0.6 at y 0 to 0.9 at y 1. The paint reaches the sides with no rim, so
    // blocks in a row join into one mass.
    c.Paint([](Vector2 p) { return White(0.6f + 0.3f * p.y); });
    for (Vector2 b :
         {Vector2{0.22f, 0.3f}, Vector2{0.6f, 0.6f}, Vector2{0.78f, 0.25f}, Vector2{0.38f, 0.78f}})
        c.Stroke([b](Vector2 p) { return engine::sdf::Circle(p, b, 0.07f); }, 0.025f, kWhite);
}

void DrawMirror(ArtCanvas& c) {
    D outline = Box(kMid, {0.5f, 0.5f}, 0.04f);
    c.Fill(outline, White(0.5f));
    c.Paint([](Vector2 p) {
        // Measures how far x + y is from the middle of a stripe period of 0.5. At x + y = 0.25,
        // 2.25 mod 0.5 is 0.25 and the result is 0, the centre of a band. The added 2 keeps the
        // argument positive, as fmod returns a negative value for a negative one. The period
        // divides 1, so bands continue into the next tile.
        float band = std::fabs(std::fmod(p.x + p.y + 2.0f, 0.5f) - 0.25f);
        return White(band < 0.06f ? 0.45f : 0.0f);
    });
    c.Stroke(Inset(outline, 0.03f), 0.06f, kWhite);
}

// The mode 6 line: the image is four times as wide as the line, the rest is its glow.
void DrawLine(ArtCanvas& c) {
    // The core spans x 0.375 to 0.625. RegisterTileArt names the same range as the picture's
    // content, so the two have to change together.
    D core = Box(kMid, {0.125f, 0.5f}, 0.0f);
    c.Glow(core, 0.35f, White(0.45f));
    c.Fill(core, White(0.8f));
    c.Fill(Box(kMid, {0.04f, 0.5f}, 0.0f), kWhite);
}

void DrawDecoGrid(ArtCanvas& c) {
    // The stroke lies right on the picture's edge with no inset, so half of it falls outside and
    // the neighbouring tile supplies the other half of the grid line.
    c.Stroke(Box(kMid, {0.5f, 0.5f}, 0.0f), 0.04f, kWhite);
    c.Fill(Bar({0.42f, 0.5f}, {0.58f, 0.5f}, 0.015f), kWhite);
    c.Fill(Bar({0.5f, 0.42f}, {0.5f, 0.58f}, 0.015f), kWhite);
}

// Half extents of 0.42 keep the outline away from the edges, so neighbouring tiles show separate
// frames and not a grid.
void DrawDecoOutline(ArtCanvas& c) { c.Stroke(Box(kMid, {0.42f, 0.42f}, 0.12f), 0.05f, kWhite); }

void DrawDecoStripes(ArtCanvas& c) {
    c.Paint([](Vector2 p) {
        // Stripes repeat every 0.25 along x + y and fill 0.1 of it: 0.05 is white, 0.2 is clear.
        // Four periods fit in one tile, so the pattern runs on across borders.
        float band = std::fmod(p.x + p.y + 2.0f, 0.25f);
        return White(band < 0.1f ? 1.0f : 0.0f);
    });
}

void DrawDecoCircuit(ArtCanvas& c) {
    c.Fill(Bar({0.0f, 0.3f}, {0.45f, 0.3f}, 0.02f), kWhite);
    c.Fill(Bar({0.45f, 0.3f}, {0.7f, 0.55f}, 0.02f), kWhite);
    c.Fill(Bar({0.7f, 0.55f}, {0.7f, 1.0f}, 0.02f), kWhite);
    c.Fill(Bar({0.2f, 0.0f}, {0.2f, 0.3f}, 0.02f), kWhite);
    c.Fill(Bar({1.0f, 0.75f}, {0.7f, 0.75f}, 0.02f), kWhite);
    // Rings mark the two bends of the main trace, where its straight parts meet.
    for (Vector2 pad : {Vector2{0.45f, 0.3f}, Vector2{0.7f, 0.55f}})
        c.Stroke([pad](Vector2 p) { return engine::sdf::Circle(p, pad, 0.05f); }, 0.025f, kWhite);
}

void DrawDecoDots(ArtCanvas& c) {
    // Dots at the quarter points are 0.5 apart, and so are the nearest dots of adjoining tiles,
    // which keeps the spacing even over a filled area.
    for (Vector2 d :
         {Vector2{0.25f, 0.25f}, Vector2{0.75f, 0.25f}, Vector2{0.25f, 0.75f}, Vector2{0.75f, 0.75f}})
        c.Fill([d](Vector2 p) { return engine::sdf::Circle(p, d, 0.07f); }, kWhite);
}

void DrawDecoChevron(ArtCanvas& c) {
    D chevron = [](Vector2 p) {
        // The smaller of two distances joins the two strokes into one shape, and subtracting 0.06
        // gives the thin segments that half width. A point on a segment yields -0.06, and one 0.1
        // away yields 0.04, which is outside.
        return std::min(engine::sdf::Segment(p, {0.2f, 0.35f}, {0.5f, 0.65f}),
                        engine::sdf::Segment(p, {0.5f, 0.65f}, {0.8f, 0.35f})) -
               0.06f;
    };
    c.Glow(chevron, 0.08f, White(0.4f));
    c.Fill(chevron, kWhite);
}

// Alpha is highest at the centre and fades to zero at the edges. Squaring the sideways factor
// narrows the beam, while the root keeps it bright for longer along its length. At (0.75, 0.5) the
// alpha is 0.25; at (0.5, 0.125) it is 0.5.
void DrawLightBeam(ArtCanvas& c) {
    c.Paint([](Vector2 p) {
        float across = 1.0f - std::fabs(p.x - 0.5f) * 2.0f;
        float along = 1.0f - std::fabs(p.y - 0.5f) * 2.0f;
        // The max stops a sample slightly beyond the top or bottom from giving sqrt a negative
        // number and so a NaN alpha.
        return White(across * across * std::sqrt(std::max(along, 0.0f)));
    });
}

// The draw argument is a plain function pointer, so a picture function cannot carry state; each
// picture depends on its code alone.
engine::ArtDefinition Art(std::string key, int w, int h, void (*draw)(ArtCanvas&),
                          engine::ArtRect content = {}) {
    engine::ArtDefinition d;
    d.key = std::move(key);
    d.width = w;
    d.height = h;
    d.content = content;
    d.draw = draw;
    return d;
}

// The tiles vector owns the tiles and the entries point into it. Holding them by unique_ptr keeps
// their addresses fixed while the vector grows, which the raw pointers in the entries rely on.
struct Catalogue {
    std::vector<std::unique_ptr<engine::TileBase>> tiles;
    std::vector<BuildingObjectBase> entries;

    Catalogue() {
        // The pictures are registered before the loop makes sprites that refer to them by key.
        RegisterTileArt();
        for (const TileDesign& design : kDesigns) {
            auto tile = std::make_unique<engine::TileBase>();
            tile->name = std::string(design.name);
            tile->sprite = engine::MakeSprite(std::string(design.name), std::string(design.art), design.size);
            tile->color = design.color;
            tile->flags = engine::TileFlags::None;
            tile->colliderType = design.collider;
            // The raw pointer is taken here, before the next statement moves the tile away. In the
            // other order tile.get() would return null.
            entries.push_back(
                {std::string(design.name), std::string(design.id), design.category, tile.get()});
            tiles.push_back(std::move(tile));
        }
    }
};

const Catalogue& TheCatalogue() {
    // Built on first use, so no static in another source file can meet it half made. It stays
    // unchanged until the program ends.
    static const Catalogue catalogue;
    return catalogue;
}

}  // namespace

std::span<const TileDesign> TileDesigns() { return kDesigns; }

// Entries follow the order of kDesigns, because the constructor appends them in one pass.
const std::vector<BuildingObjectBase>& TileCatalogue() { return TheCatalogue().entries; }

// Returns null for a name that is not in the catalogue, so callers have to check. The same name
// gives the same pointer on each call.
const engine::TileBase* FindTile(std::string_view assetName) {
    const BuildingObjectBase* entry = FindTileEntryByName(TileCatalogue(), assetName);
    return entry ? entry->tileBase : nullptr;
}

void RegisterTileArt() {
    // The static initialiser does the work on the first call and later calls pass over it. That
    // lets the catalogue's constructor and outside callers both use this function without
    // registering a key twice.
    static const bool registered = [] {
        auto& art = engine::ArtCatalogue::Instance();
        art.Register(Art("tile_square", 128, 128, DrawSquare));
        art.Register(Art("tile_brick", 128, 128, DrawBrick));
        art.Register(Art("tile_glass", 128, 128, DrawGlass));
        art.Register(Art("tile_killer", 128, 128, DrawKiller));
        art.Register(Art("tile_saw", 128, 128, DrawSaw));
        art.Register(Art("tile_lava_block", 128, 128, DrawLavaBlock));
        art.Register(Art("tile_mirror", 128, 128, DrawMirror));
        // The content rectangle is the middle quarter, x 0.375 to 0.625, so the design width of
        // 0.3 describes the core and the glow extends past it.
        art.Register(Art("tile_line", 64, 64, DrawLine, {0.375f, 0.0f, 0.25f, 1.0f}));
        art.Register(Art("deco_grid", 64, 64, DrawDecoGrid));
        art.Register(Art("deco_outline", 64, 64, DrawDecoOutline));
        art.Register(Art("deco_stripes", 64, 64, DrawDecoStripes));
        art.Register(Art("deco_circuit", 64, 64, DrawDecoCircuit));
        art.Register(Art("deco_dots", 64, 64, DrawDecoDots));
        art.Register(Art("deco_chevron", 64, 64, DrawDecoChevron));
        // The 32 by 128 pixels match the 1 by 4 shape in the design table, so the beam is not
        // distorted.
        art.Register(Art("light_beam", 32, 128, DrawLightBeam));
        return true;
    }();
    (void)registered;
}

}  // namespace vantorra::content
