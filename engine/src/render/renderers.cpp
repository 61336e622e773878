/*
 * Turns scene components into draw calls on a DrawContext. Enabling a renderer puts it in a shared
 * registry and disabling it takes it out. Each Draw returns early when it has nothing to show,
 * then builds quads, a strip or a text layout from its fields and its transform; sprites and
 * lights also test their bounds against the view first. A trail needs PrepareFrame to run as well,
 * because that is where its points are recorded and expired, while Draw just reads them.
 */
#include <algorithm>
#include <cmath>

#include "draw.h"
#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/time.h"

namespace engine {

using detail::DrawContext;

// ---------------------------------------------------------------- Renderer

Renderer::Renderer(const Renderer& other)
    : Component(other),
      sortingLayer(other.sortingLayer),
      sortingOrder(other.sortingOrder),
      blend(other.blend) {}

// The sequence number is taken on the first enabling and kept afterwards, so switching a renderer
// off and on does not change it. It is set before Add so that the registry receives a numbered
// renderer.
void Renderer::OnEnable() {
    auto& registry = detail::RenderRegistry::Of();
    if (sequence_ == 0) sequence_ = registry.NextSequence();
    registry.Add(this);
}

void Renderer::OnDisable() { detail::RenderRegistry::Of().Remove(this); }

namespace {

// The picture's rectangle for a sprite drawn at `size` with `pivot`: the sprite's own rectangle
// grown by the picture's halo.
void PictureRect(const AtlasRegion& r, Vector2 size, Vector2 pivot, Vector2& min, Vector2& max) {
    // The content rectangle is a fraction of the whole picture. With size 2, pivot 0.5, content.x
    // 0.25 and content.w 0.5, the picture is 4 wide and runs from -2 to 2, around a sprite that
    // runs from -1 to 1.
    Vector2 lo{-pivot.x * size.x, -pivot.y * size.y};
    Vector2 full{size.x / r.content.w, size.y / r.content.h};
    min = {lo.x - r.content.x * full.x, lo.y - r.content.y * full.y};
    max = min + full;
}

// All four corners are transformed because a rotation can make any of them the extreme one. The
// inverted start values let the first corner set both ends.
Rect2D TransformedBounds(const Matrix4x4& m, Vector2 min, Vector2 max) {
    Rect2D out{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vector2 c : {min, Vector2{max.x, min.y}, max, Vector2{min.x, max.y}}) {
        Vector2 p = m.MultiplyPoint({c.x, c.y, 0}).xy();
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- SpriteRenderer

Rect2D SpriteRenderer::bounds() const {
    if (!sprite) return {};
    Vector2 s = drawMode == DrawMode::Simple ? sprite->size : size;
    // Covers the sprite's own rectangle without the halo, so in Simple mode it can be smaller than
    // the area Draw fills.
    Vector2 min{-sprite->pivot.x * s.x, -sprite->pivot.y * s.y};
    return TransformedBounds(transform()->localToWorldMatrix(), min, min + s);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!sprite) return;
    const AtlasRegion& r = ctx.Region(sprite->art);
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const Color c = color * sprite->tint;
    Vector2 uvMin = r.uvMin, uvMax = r.uvMax;
    // Flipping swaps texture coordinates and leaves the rectangle where it is, so the pivot does
    // not move.
    if (flipX) std::swap(uvMin.x, uvMax.x);
    if (flipY) std::swap(uvMin.y, uvMax.y);
    if (drawMode == DrawMode::Simple) {
        Vector2 min, max;
        PictureRect(r, sprite->size, sprite->pivot, min, max);
        if (!TransformedBounds(m, min, max).Overlaps(ctx.view)) return;
        ctx.Quad(m, min, max, uvMin, uvMax, c, blend);
        return;
    }
    Vector2 min{-sprite->pivot.x * size.x, -sprite->pivot.y * size.y};
    Vector2 max = min + size;
    if (!TransformedBounds(m, min, max).Overlaps(ctx.view)) return;
    if (drawMode == DrawMode::Sliced) {
        // World size of one picture pixel, from the pixels the content covers: a sprite 2 units
        // wide in a region 128 pixels wide with content.w 0.5 gives 2 / 64 = 0.03125. The max
        // keeps a zero-width region from dividing by zero.
        float unitsPerPixel = sprite->size.x / (static_cast<float>(std::max(r.width, 1)) * r.content.w);
        ctx.Sliced(m, min, max, r, unitsPerPixel, c, blend);
        return;
    }
    // Tiled: whole copies of the sprite from the lower-left corner, the last ones cut.
    Vector2 tile = sprite->size;
    // A tile without extent would divide by zero below.
    if (tile.x <= 0 || tile.y <= 0) return;
    // The small subtraction stops rounding noise from adding a sliver: a ratio of 3.00001 gives 3
    // copies, not 4. The cap of 256 per axis bounds the quad count when tiles are tiny.
    int nx = std::min(256, static_cast<int>(std::ceil(size.x / tile.x - 1e-4f)));
    int ny = std::min(256, static_cast<int>(std::ceil(size.y / tile.y - 1e-4f)));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            Vector2 a{min.x + static_cast<float>(i) * tile.x, min.y + static_cast<float>(j) * tile.y};
            Vector2 b{std::min(a.x + tile.x, max.x), std::min(a.y + tile.y, max.y)};
            // Fraction of the tile left after the cut. With size 2.5 and tile 1 the third copy is
            // 0.5 wide and takes half of the texture range, so the image is cropped rather than
            // squeezed.
            Vector2 fu{(b.x - a.x) / tile.x, (b.y - a.y) / tile.y};
            Vector2 ua = uvMin,
                    ub{uvMin.x + (uvMax.x - uvMin.x) * fu.x, uvMin.y + (uvMax.y - uvMin.y) * fu.y};
            ctx.Quad(m, a, b, ua, ub, c, blend);
        }
}

// ---------------------------------------------------------------- TilemapRenderer

void TilemapRenderer::Draw(DrawContext& ctx) {
    if (auto* tilemap = GetComponent<Tilemap>()) ctx.Tilemap(*this, *tilemap);
}

// ---------------------------------------------------------------- TrailRenderer

TrailRenderer::TrailRenderer() = default;
// The recorded points are not copied, so a copy does not inherit the path of its source.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      time(other.time),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      startColor(other.startColor),
      endColor(other.endColor),
      minVertexDistance(other.minVertexDistance),
      emitting(other.emitting),
      art(other.art) {}

void TrailRenderer::Clear() { points_.clear(); }

// Expires old points before adding one. Expiry also runs while emitting is off, so a stopped trail
// still fades out.
void TrailRenderer::PrepareFrame() {
    if (time <= 0.0f) {
        points_.clear();
        return;
    }
    const double now = Time::time;
    std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
    if (!emitting) return;
    Vector3 here = transform()->position();
    // Points are appended, which keeps them ordered from oldest to newest; a slow object adds one
    // after it has moved minVertexDistance from the last.
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

void TrailRenderer::Draw(DrawContext& ctx) {
    if (time <= 0.0f || points_.empty()) return;
    const double now = Time::time;
    std::vector<Vector3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    auto add = [&](Vector3 p, double t) {
        // Age as a fraction of the lifetime; the check at the top rules out a zero divisor. With
        // time 2, a point 0.5 seconds old gets 0.25, so a width going from 1 to 0 is 0.75 there.
        float f = mathf::Clamp01(static_cast<float>((now - t) / time));
        pts.push_back(p);
        widths.push_back(mathf::LerpUnclamped(startWidth, endWidth, f));
        colors.push_back(Color::Lerp(startColor, endColor, f));
    };
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        // The newest stored point may lag behind the object by up to minVertexDistance, so an
        // emitting trail gets an extra vertex of age zero at the current position.
        if (it == points_.rbegin() && emitting) add(transform()->position(), now);
        add(it->position, it->time);
    }
    ctx.Strip(pts, widths, colors, ctx.Region(art), blend);
}

// ---------------------------------------------------------------- LineRenderer

LineRenderer::LineRenderer() = default;

// An index out of range is ignored here, and GetPosition answers it with a zero vector.
void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<size_t>(index)] : Vector3{};
}

void LineRenderer::Draw(DrawContext& ctx) {
    const size_t n = positions.size();
    // A line needs two points, and this also keeps n - 1 below from being zero.
    if (n < 2) return;
    std::vector<Vector3> pts(n);
    std::vector<float> widths(n);
    std::vector<Color> colors(n);
    const Matrix4x4* m = useWorldSpace ? nullptr : &transform()->localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) {
        // Width and colour follow the point's index, not the distance along the line: point 1 of 5
        // gets 0.25 however long the segments are.
        float f = static_cast<float>(i) / static_cast<float>(n - 1);
        pts[i] = m ? m->MultiplyPoint(positions[i]) : positions[i];
        widths[i] = mathf::LerpUnclamped(startWidth, endWidth, f);
        colors[i] = Color::Lerp(startColor, endColor, f);
    }
    ctx.Strip(pts, widths, colors, ctx.Region(art), blend, loop);
}

// ---------------------------------------------------------------- TextMesh

void TextMesh::Draw(DrawContext& ctx) {
    if (text.empty()) return;
    TextSettings settings;
    settings.fontSize = fontSize;
    settings.alignment = anchor;
    // The layout box has zero size, so overflow keeps the lines from being wrapped to a width of
    // zero.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    TextLayout layout = Font::Default().Layout(text, settings, {0, 0});
    ctx.Text(transform()->localToWorldMatrix(), layout, {0, 0}, color, blend);
}

// ---------------------------------------------------------------- Light2D

Light2D::Light2D() { blend = BlendMode::Additive; }

// The light is a square in world space around the position, so the transform's rotation and scale
// have no effect and the quad is drawn with an identity matrix.
void Light2D::Draw(DrawContext& ctx) {
    if (outerRadius <= 0.0f || intensity <= 0.0f) return;
    Vector3 p = transform()->position();
    Vector2 min{p.x - outerRadius, p.y - outerRadius}, max{p.x + outerRadius, p.y + outerRadius};
    if (!Rect2D{min, max}.Overlaps(ctx.view)) return;
    const AtlasRegion& r = ctx.Region("glow");
    // Intensity scales the colour channels and leaves alpha alone; values may exceed 1.
    Color c{color.r * intensity, color.g * intensity, color.b * intensity, color.a};
    ctx.Quad(Matrix4x4::identity(), min, max, r.uvMin, r.uvMax, c, blend);
}

}  // namespace engine
