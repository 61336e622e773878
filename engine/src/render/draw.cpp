/*
 * Turns pictures, text and tilemaps into textured quads and decides the order in which renderers
 * are drawn. ArtAtlas::Build packs all catalogue images into one pixel buffer and records a UV
 * region for each key. DrawContext appends four vertices per quad and a list of commands, where
 * adjoining quads share one command until a clip change comes between them. BuildChunkMesh writes
 * the same kind of vertices into a caller's vector. RenderRegistry keeps a world's renderers,
 * which SortedRenderersFor filters and sorts for a camera.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/game_object.h"
#include "engine/log.h"

namespace engine::detail {

namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(mathf::Clamp01(v) * 255.0f)); }
}  // namespace

// Colour is premultiplied, so blend modes differ in alpha alone. With premultiplied blending,
// alpha 0 leaves the background whole and adds the colour to it. White at 0.5 packs as 128 in the
// colour channels, with alpha 128 normally and 0 for Additive. This is why Extend can join quads
// of both modes.
void PackColor(Vertex& v, Color c, BlendMode blend) {
    float a = mathf::Clamp01(c.a);
    v.r = ToByte(c.r * a);
    v.g = ToByte(c.g * a);
    v.b = ToByte(c.b * a);
    v.a = blend == BlendMode::Additive ? 0 : ToByte(a);
}

// ---------------------------------------------------------------- atlas

void ArtAtlas::Build(ArtCatalogue& catalogue) {
    // Entries comes first because it draws the images that are still missing. The version read
    // next then belongs to the images packed here.
    const auto& entries = catalogue.Entries();
    catalogueVersion_ = catalogue.version();
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Packing tall images first puts similar heights on the same shelf and wastes less space.
    // Indices are sorted, not the entries, so places can still be looked up by entry.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return entries[a].image.height > entries[b].image.height; });

    // The width is fixed and just the height grows, so an image plus its padding on both sides
    // must fit within it.
    const int width = 2048;
    struct Place {
        int x, y;
    };
    std::vector<Place> places(entries.size());
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        int w = entries[i].image.width + 2 * kPadding, h = entries[i].image.height + 2 * kPadding;
        // The shelf is full: start the next one below the tallest image of this one.
        if (x + w > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        places[i] = {x, y};
        x += w;
        shelf = std::max(shelf, h);
    }
    // Rounds the used height up to a power of two, so 600 rows become 1024.
    int height = 1;
    while (height < y + shelf) height *= 2;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    regions_.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArtImage& img = entries[i].image;
        const Place p = places[i];
        for (int ty = -kPadding; ty < img.height + kPadding; ++ty)
            for (int tx = -kPadding; tx < img.width + kPadding; ++tx) {
                // Clamping repeats the outermost pixels into the padding. Filtered sampling at a
                // picture's edge then meets its own colour and not that of its neighbour.
                int sx = std::clamp(tx, 0, img.width - 1), sy = std::clamp(ty, 0, img.height - 1);
                size_t src =
                    (static_cast<size_t>(sy) * static_cast<size_t>(img.width) + static_cast<size_t>(sx)) * 4;
                size_t dst = (static_cast<size_t>(p.y + kPadding + ty) * static_cast<size_t>(width_) +
                              static_cast<size_t>(p.x + kPadding + tx)) *
                             4;
                std::memcpy(&pixels_[dst], &img.pixels[src], 4);
            }
        AtlasRegion r;
        const float W = static_cast<float>(width_), H = static_cast<float>(height_);
        // The UV rectangle leaves out the padding, so the repeated pixels stay outside the mapped
        // area.
        r.uvMin = {static_cast<float>(p.x + kPadding) / W, static_cast<float>(p.y + kPadding) / H};
        r.uvMax = {static_cast<float>(p.x + kPadding + img.width) / W,
                   static_cast<float>(p.y + kPadding + img.height) / H};
        r.content = entries[i].definition.content;
        std::copy(std::begin(entries[i].definition.border), std::end(entries[i].definition.border), r.border);
        r.width = img.width;
        r.height = img.height;
        regions_[entries[i].definition.key] = r;
    }
    fallback_ = regions_.count("square") ? regions_["square"] : AtlasRegion{};
}

// An unknown key gives the square's region, so drawing goes on with a plain shape. Build clears
// the map, so a returned reference must not be kept across it.
const AtlasRegion& ArtAtlas::Region(const std::string& key) const {
    auto it = regions_.find(key);
    return it == regions_.end() ? fallback_ : it->second;
}

// ---------------------------------------------------------------- context

void DrawContext::Extend() {
    // Call it after the four vertices are appended, since the new quad's index comes from the
    // count. The last command grows if it holds quads and ends right before this one. A scissor
    // command in between forces a new run, which keeps clipping in the right place.
    size_t quad = quadCount() - 1;
    if (!commands_.empty() && commands_.back().kind == DrawCommand::Kind::Quads &&
        commands_.back().firstQuad + commands_.back().quadCount == quad) {
        ++commands_.back().quadCount;
        return;
    }
    DrawCommand c;
    c.firstQuad = quad;
    c.quadCount = 1;
    commands_.push_back(c);
}

// The change is recorded in sequence with the quads, so it affects those added after it and not
// those before.
void DrawContext::SetClip(bool clip, Vector2 min, Vector2 max) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Scissor;
    c.clip = clip;
    c.clipMin[0] = min.x;
    c.clipMin[1] = min.y;
    c.clipMax[0] = max.x;
    c.clipMax[1] = max.y;
    commands_.push_back(c);
}

// Corners go round the quad, and uv must follow the same order. Strip depends on entries 1 and 2
// forming the far end.
void DrawContext::Quad(const Vector2 p[4], const Vector2 uv[4], Color color, BlendMode blend, uint8_t mode) {
    Vertex v{};
    PackColor(v, color, blend);
    v.mode = mode;
    for (int i = 0; i < 4; ++i) {
        v.x = p[i].x;
        v.y = p[i].y;
        v.u = uv[i].x;
        v.v = uv[i].y;
        vertices_.push_back(v);
    }
    Extend();
}

void DrawContext::Quad(const Matrix4x4& m, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax,
                       Color color, BlendMode blend, uint8_t mode) {
    // All four corners pass through the matrix, so rotation and skew carry over to the quad.
    Vector2 p[4] = {m.MultiplyPoint({min.x, min.y, 0}).xy(), m.MultiplyPoint({max.x, min.y, 0}).xy(),
                    m.MultiplyPoint({max.x, max.y, 0}).xy(), m.MultiplyPoint({min.x, max.y, 0}).xy()};
    Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    Quad(p, uv, color, blend, mode);
}

// Draws a three by three grid whose corners keep their size while the edges and the middle
// stretch. Borders are in source pixels, in the order left, bottom, right, top, and unitsPerPixel
// converts them to local units.
void DrawContext::Sliced(const Matrix4x4& m, Vector2 min, Vector2 max, const AtlasRegion& r,
                         float unitsPerPixel, Color color, BlendMode blend) {
    const float* b = r.border;
    if (b[0] + b[1] + b[2] + b[3] <= 0.0f || r.width <= 0) {
        Quad(m, min, max, r.uvMin, r.uvMax, color, blend);
        return;
    }
    // Border sizes in local units, shrunk together when the rectangle is smaller than both.
    float l = b[0] * unitsPerPixel, bo = b[1] * unitsPerPixel, ri = b[2] * unitsPerPixel,
          t = b[3] * unitsPerPixel;
    float w = max.x - min.x, h = max.y - min.y;
    if (l + ri > w && l + ri > 0) {
        // If the left and right borders need 8 each in a width of 10, k is 0.625 and both become
        // 5. They meet without overlapping, and the texture coordinates below still cover the full
        // borders.
        float k = w / (l + ri);
        l *= k;
        ri *= k;
    }
    if (bo + t > h && bo + t > 0) {
        float k = h / (bo + t);
        bo *= k;
        t *= k;
    }
    // Texture distance per source pixel, which turns border pixels into UV offsets.
    const float du = (r.uvMax.x - r.uvMin.x) / static_cast<float>(r.width);
    const float dv = (r.uvMax.y - r.uvMin.y) / static_cast<float>(r.height);
    float xs[4] = {min.x, min.x + l, max.x - ri, max.x};
    float ys[4] = {min.y, min.y + bo, max.y - t, max.y};
    float us[4] = {r.uvMin.x, r.uvMin.x + b[0] * du, r.uvMax.x - b[2] * du, r.uvMax.x};
    float vs[4] = {r.uvMin.y, r.uvMin.y + b[1] * dv, r.uvMax.y - b[3] * dv, r.uvMax.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Skips empty cells, such as the middle column once the borders have used up the whole
            // width.
            if (xs[i + 1] - xs[i] <= 1e-6f || ys[j + 1] - ys[j] <= 1e-6f) continue;
            Quad(m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color,
                 blend);
        }
}

// widths and colors are indexed like pts and need at least as many entries. Fewer than two points
// draw nothing.
void DrawContext::Strip(const std::vector<Vector3>& pts, const std::vector<float>& widths,
                        const std::vector<Color>& colors, const AtlasRegion& r, BlendMode blend, bool loop) {
    const size_t n = pts.size();
    if (n < 2) return;
    std::vector<Vector2> normals(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour. An open strip
        // uses the point itself at its ends, and a loop wraps around.
        Vector2 prev = (i > 0 ? pts[i - 1] : (loop ? pts[n - 1] : pts[i])).xy();
        Vector2 next = (i + 1 < n ? pts[i + 1] : (loop ? pts[0] : pts[i])).xy();
        Vector2 t = (next - prev).normalized();
        // Neighbours that coincide give no direction, so an arbitrary one keeps the normal valid
        // and the width from collapsing.
        if (t.sqrMagnitude() == 0.0f) t = {1, 0};
        normals[i] = {-t.y, t.x};
    }
    // A loop has one more segment, from the last point back to the first.
    const size_t segments = loop ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
        size_t i = s, j = (s + 1) % n;
        Vector2 a = pts[i].xy(), b = pts[j].xy();
        // Segments that meet at a point use the same normal and width there, so their corners
        // coincide and no gap opens at a bend.
        Vector2 na = normals[i] * (widths[i] * 0.5f), nb = normals[j] * (widths[j] * 0.5f);
        // The texture is spread by segment count and not by length: with four segments each gets a
        // quarter, however long it is.
        float u0 =
            r.uvMin.x + (r.uvMax.x - r.uvMin.x) * (static_cast<float>(s) / static_cast<float>(segments));
        float u1 =
            r.uvMin.x + (r.uvMax.x - r.uvMin.x) * (static_cast<float>(s + 1) / static_cast<float>(segments));
        Vector2 p[4] = {a - na, b - nb, b + nb, a + na};
        Vector2 uv[4] = {{u0, r.uvMin.y}, {u1, r.uvMin.y}, {u1, r.uvMax.y}, {u0, r.uvMax.y}};
        // One colour per quad vertex pair: write the quad, then fix the colours of its far end.
        Quad(p, uv, colors[i], blend);
        // Valid just after Quad, when the last four vertices are the ones it added. Vertices 1 and
        // 2 lie at b, so they take the colour of point j and the strip blends along its length.
        Vertex* quad = &vertices_[vertices_.size() - 4];
        Vertex tmp{};
        PackColor(tmp, colors[j], blend);
        for (int k : {1, 2}) {
            quad[k].r = tmp.r;
            quad[k].g = tmp.g;
            quad[k].b = tmp.b;
            quad[k].a = tmp.a;
        }
    }
}

void DrawContext::Text(const Matrix4x4& m, const TextLayout& layout, Vector2 offset, Color color,
                       BlendMode blend) {
    // The mode is stored in each vertex, so glyphs can share a command with art quads.
    for (const GlyphQuad& q : layout.quads)
        Quad(m, q.min + offset, q.max + offset, q.uvMin, q.uvMax, color, blend, kModeText);
}

// ---------------------------------------------------------------- tilemap chunks

void BuildChunkMesh(const engine::Tilemap& tilemap, const engine::Tilemap::Chunk& chunk,
                    const ArtAtlas& atlas, std::vector<Vertex>& out) {
    out.clear();
    const Vector3 cell = tilemap.cellSize();
    const Vector3 anchor = tilemap.tileAnchor;
    // An upper bound, as tiles without a sprite add no vertices.
    out.reserve(static_cast<size_t>(chunk.tileCount()) * 4);
    const std::string* lastArt = nullptr;
    const AtlasRegion* region = nullptr;
    chunk.ForEachCell([&](Vector3Int pos, const TileBase* tile, const Color& color,
                          const Matrix4x4& transform) {
        const Sprite* sprite = tile->sprite.get();
        if (!sprite) return;
        // Consecutive cells with the same art reuse the region and skip the lookup by key.
        if (!lastArt || *lastArt != sprite->art) {
            lastArt = &sprite->art;
            region = &atlas.Region(sprite->art);
        }
        const AtlasRegion& r = *region;
        // The sprite's rectangle around the anchor point, grown to the whole picture.
        Vector2 size = sprite->size;
        Vector2 lo{-sprite->pivot.x * size.x, -sprite->pivot.y * size.y};
        // The sprite's size describes the content part, so the whole picture is larger. With
        // content {0.25, 0.25, 0.5, 0.5}, size 1 and a centred pivot, full is 2 and the picture
        // spans -1 to 1, while the content spans -0.5 to 0.5.
        Vector2 full{size.x / r.content.w, size.y / r.content.h};
        Vector2 min{lo.x - r.content.x * full.x, lo.y - r.content.y * full.y};
        Vector2 max{min.x + full.x, min.y + full.y};
        Vector3 at{(static_cast<float>(pos.x) + anchor.x) * cell.x,
                   (static_cast<float>(pos.y) + anchor.y) * cell.y, 0.0f};
        Color c = color * sprite->tint;
        Vertex v{};
        PackColor(v, c, BlendMode::Alpha);
        v.mode = kModeArt;
        const Vector2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
        const Vector2 uvs[4] = {
            {r.uvMin.x, r.uvMin.y}, {r.uvMax.x, r.uvMin.y}, {r.uvMax.x, r.uvMax.y}, {r.uvMin.x, r.uvMax.y}};
        const bool identity = transform == Matrix4x4::identity();
        for (int k = 0; k < 4; ++k) {
            Vector3 p{corners[k].x, corners[k].y, 0.0f};
            // Applied before the cell position is added, so a tile turns and scales around its
            // anchor point.
            if (!identity) p = transform.MultiplyPoint(p);
            v.x = p.x + at.x;
            v.y = p.y + at.y;
            v.u = uvs[k].x;
            v.v = uvs[k].y;
            out.push_back(v);
        }
    });
}

// ---------------------------------------------------------------- registry

RenderRegistry& RenderRegistry::Of() { return World::Current().System<RenderRegistry>(); }

void RenderRegistry::Add(Renderer* r) {
    if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}

void RenderRegistry::Remove(Renderer* r) { std::erase(renderers_, r); }

std::vector<Renderer*> SortedRenderersFor(const Camera& camera) {
    std::vector<Renderer*> out;
    const auto& all = RenderRegistry::Of().renderers();
    out.reserve(all.size());
    for (Renderer* r : all) {
        GameObject* go = r->gameObject();
        if (!r->enabled() || !go->activeInHierarchy()) continue;
        int layer = go->layer;
        // The range test keeps the shift valid. A layer outside 0 to 31 has no bit in the mask and
        // is not culled.
        if (layer >= 0 && layer < 32 && !(camera.cullingMask & (1u << layer))) continue;
        out.push_back(r);
    }
    // Sorting layer decides first, then order within it, then depth. Larger z is drawn earlier,
    // because cameras look along +z and nearer things must cover farther ones. The draw sequence
    // settles what is still equal, so the order stays the same from frame to frame.
    std::stable_sort(out.begin(), out.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        float za = a->transform()->position().z, zb = b->transform()->position().z;
        if (za != zb) return za > zb;
        return a->drawSequence() < b->drawSequence();
    });
    return out;
}

}  // namespace engine::detail
