/*
 * Turns images and texts into draw calls on a DrawSink. An image combines its colours, fits its
 * rectangle to the sprite's aspect and then takes one of three paths: sliced, filled or simple. A
 * text keeps its last layout and rebuilds it when the string, box or settings differ. Both work in
 * the local space of their rectangle and rely on the matrix passed in to place the result.
 */
#include <algorithm>
#include <cmath>

#include "engine/draw_sink.h"
#include "engine/game_object.h"
#include "engine/ui.h"

namespace engine {

// Drawing and hit tests skip objects without a RectTransform, so a graphic adds one if it is
// missing.
void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

namespace {

// The content part of a picture in atlas coordinates.
void ContentUv(const AtlasRegion& r, Vector2& uvMin, Vector2& uvMax) {
    // content holds fractions of the region. A region from 0.5 to 0.75 with content x 0.1 and w
    // 0.8 gives 0.525 to 0.725.
    Vector2 span = r.uvMax - r.uvMin;
    uvMin = {r.uvMin.x + span.x * r.content.x, r.uvMin.y + span.y * r.content.y};
    uvMax = {uvMin.x + span.x * r.content.w, uvMin.y + span.y * r.content.h};
}

Vector2 UvAt(Vector2 p, const UiRect& rect, Vector2 uvMin, Vector2 uvMax) {
    // A rectangle without width or height maps to the start of the range instead of dividing by
    // zero.
    float fx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0.0f;
    float fy = rect.height != 0 ? (p.y - rect.y) / rect.height : 0.0f;
    return {uvMin.x + (uvMax.x - uvMin.x) * fx, uvMin.y + (uvMax.y - uvMin.y) * fy};
}

}  // namespace

void Image::Emit(DrawSink& ctx, const Matrix4x4& m, const UiRect& area, Color tint) {
    Color c = color * tint;
    if (sprite) c = c * sprite->tint;
    // Besides skipping invisible images, this keeps a zero height out of the aspect division
    // below.
    if (c.a <= 0.0f || area.width <= 0.0f || area.height <= 0.0f) return;
    const AtlasRegion& r = ctx.Region(sprite ? sprite->art : std::string("square"));
    UiRect rect = area;
    if (preserveAspect && sprite && sprite->size.x > 0 && sprite->size.y > 0) {
        // Shrinks the longer side and centres the result: a square sprite in a 200 x 100 area
        // becomes 100 x 100, moved 50 to the right.
        float aspect = sprite->size.x / sprite->size.y;
        if (rect.width / rect.height > aspect) {
            float w = rect.height * aspect;
            rect.x += (rect.width - w) * 0.5f;
            rect.width = w;
        } else {
            float h = rect.width / aspect;
            rect.y += (rect.height - h) * 0.5f;
            rect.height = h;
        }
    }
    // Without a sprite, a sliced image falls through to the simple path and is drawn as the plain
    // square.
    if (type == Type::Sliced && sprite) {
        ctx.Sliced(m, rect.min(), rect.max(), r, 1.0f / std::max(pixelsPerUnitMultiplier, 1e-3f), c,
                   BlendMode::Alpha);
        return;
    }
    if (type == Type::Filled) {
        float f = mathf::Clamp01(fillAmount);
        if (f <= 0.0f) return;
        Vector2 uvMin, uvMax;
        ContentUv(r, uvMin, uvMax);
        if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
            UiRect part = rect;
            if (fillMethod == FillMethod::Horizontal) {
                part.width = rect.width * f;
                // Origin 1 fills from the far side: at width 200 and a fill of 0.25, the part
                // starts 150 in.
                if (fillOrigin == 1) part.x = rect.x + rect.width - part.width;
            } else {
                part.height = rect.height * f;
                if (fillOrigin == 1) part.y = rect.y + rect.height - part.height;
            }
            // The texture coordinates are taken at the part's corners, so the picture is cropped,
            // not squeezed.
            ctx.Quad(m, part.min(), part.max(), UvAt(part.min(), rect, uvMin, uvMax),
                     UvAt(part.max(), rect, uvMin, uvMax), c, BlendMode::Alpha);
            return;
        }
        // Radial: a sweep around the centre, each step a triangle out to the rectangle's edge.
        const float starts[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
        // Angles run counter-clockwise from the right with y up, so origins 0 to 3 start at the
        // bottom, right, top and left. Values outside that range are clamped to keep the index
        // valid.
        float start = starts[std::clamp(fillOrigin, 0, 3)] * kDeg2Rad;
        float sweep = f * 2.0f * kPi * (fillClockwise ? -1.0f : 1.0f);
        Vector2 centre = rect.center();
        float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
        auto edge = [&](float a) {
            float cx = std::cos(a), sy = std::sin(a);
            // Distance along the ray to the vertical sides, and below to the horizontal ones; the
            // nearer one is the edge. A ray parallel to a side gets a huge distance, so the other
            // one wins.
            float tx = std::fabs(cx) > 1e-6f ? hw / std::fabs(cx) : 1e30f;
            float ty = std::fabs(sy) > 1e-6f ? hh / std::fabs(sy) : 1e30f;
            float t = std::min(tx, ty);
            return Vector2{centre.x + cx * t, centre.y + sy * t};
        };
        // A full turn takes 96 steps, so a step covers at most 3.75 degrees. A fill of 0.25 takes
        // 24.
        int steps = std::max(1, static_cast<int>(std::ceil(96.0f * f)));
        for (int i = 0; i < steps; ++i) {
            Vector2 a = edge(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
            Vector2 b = edge(start + sweep * static_cast<float>(i + 1) / static_cast<float>(steps));
            Vector2 p[4], uv[4];
            // The sink draws quads, so repeating b folds the fourth corner away and leaves a
            // triangle.
            Vector2 local[4] = {centre, a, b, b};
            for (int k = 0; k < 4; ++k) {
                // This form of Quad takes no matrix, so the corners are transformed here.
                p[k] = m.MultiplyPoint({local[k].x, local[k].y, 0}).xy();
                uv[k] = UvAt(local[k], rect, uvMin, uvMax);
            }
            ctx.Quad(p, uv, c, BlendMode::Alpha);
        }
        return;
    }
    // Simple: the rectangle shows the sprite's part of the picture; a halo reaches beyond it.
    Vector2 full{rect.width / r.content.w, rect.height / r.content.h};
    // Scales the whole region so that its content part lands on the rectangle. With content 0.25,
    // 0.25, 0.5, 0.5 and a rectangle of 100 x 100, the quad is 200 x 200 and starts 50 before the
    // rectangle.
    Vector2 min{rect.x - r.content.x * full.x, rect.y - r.content.y * full.y};
    ctx.Quad(m, min, min + full, r.uvMin, r.uvMax, c, BlendMode::Alpha);
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = fontSize;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.bestFit = resizeTextForBestFit;
    s.minSize = resizeTextMinSize;
    return s;
}

float Text::preferredWidth() { return Font::Default().PreferredSize(text, fontSize, lineSpacing).x; }

float Text::preferredHeight() {
    // Infinity stands for no wrapping. It also remains when the rectangle has no width yet, as
    // before its first layout.
    float wrap = std::numeric_limits<float>::infinity();
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (auto* rt = GetComponent<RectTransform>(); rt && rt->rect().width > 0) wrap = rt->rect().width;
    return Font::Default().PreferredSize(text, fontSize, lineSpacing, wrap).y;
}

void Text::Emit(DrawSink& ctx, const Matrix4x4& m, const UiRect& rect, Color tint) {
    Color c = color * tint;
    if (text.empty() || c.a <= 0.0f) return;
    TextSettings s = Settings();
    // The colour is left out because it is passed at drawing time and does not change the layout.
    // A setting added to Settings() must be compared here as well, or changing it would keep
    // showing the old layout.
    const bool same = layoutText_ == text && layoutBox_ == rect.size() &&
                      layoutSettings_.fontSize == s.fontSize && layoutSettings_.alignment == s.alignment &&
                      layoutSettings_.horizontalOverflow == s.horizontalOverflow &&
                      layoutSettings_.verticalOverflow == s.verticalOverflow &&
                      layoutSettings_.lineSpacing == s.lineSpacing && layoutSettings_.bestFit == s.bestFit &&
                      layoutSettings_.minSize == s.minSize;
    if (!same) {
        layout_ = Font::Default().Layout(text, s, rect.size());
        layoutText_ = text;
        layoutBox_ = rect.size();
        layoutSettings_ = s;
    }
    ctx.Text(m, layout_, rect.min(), c);
}

}  // namespace engine
