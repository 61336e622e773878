#pragma once
// Where drawing code hands its geometry to the renderer: pictures of the art catalogue, text and
// clip rectangles. The UI draws its canvases through a DrawSink (see Graphic::Emit and
// DrawCanvases in engine/ui.h); the renderer implements it and turns what it is given into
// batched draw calls. Colours are straight (not premultiplied); the sink premultiplies them.

#include <string>

#include "engine/art.h"
#include "engine/font.h"
#include "engine/math.h"

namespace engine {

enum class BlendMode {
    Alpha,     // normal "over" blending
    Additive,  // adds light (glows, sparks)
};

// Where a picture of the art catalogue sits in the renderer's atlas.
struct AtlasRegion {
    Vector2 uvMin, uvMax;  // the whole picture
    ArtRect content;       // the sprite's part of it (fractions)
    float border[4] = {};  // nine-slice borders in picture pixels (left, bottom, right, top)
    int width = 0, height = 0;
};

class DrawSink {
   public:
    virtual ~DrawSink() = default;

    // The atlas place of the picture `art`; an unknown key gives the "square".
    virtual const AtlasRegion& Region(const std::string& art) const = 0;
    // A quad with corners in the order bottom-left, bottom-right, top-right, top-left, in the
    // sink's space (window pixels for the UI).
    virtual void Quad(const Vector2 p[4], const Vector2 uv[4], Color color, BlendMode blend) = 0;
    // An axis-aligned quad [min, max] in the local space of `m`.
    virtual void Quad(const Matrix4x4& m, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
                      BlendMode blend) = 0;
    // A picture nine-sliced over [min, max] in the local space of `m` (stretched when it has no
    // borders). `unitsPerPixel`: local units of one picture pixel, for the slice borders.
    virtual void Sliced(const Matrix4x4& m, Vector2 min, Vector2 max, const AtlasRegion& region,
                        float unitsPerPixel, Color color, BlendMode blend) = 0;
    // Text laid out in local units of `m` (see Font::Layout), placed with `offset`.
    virtual void Text(const Matrix4x4& m, const TextLayout& layout, Vector2 offset, Color color,
                      BlendMode blend = BlendMode::Alpha) = 0;
    // Clips what follows to a rectangle of the target in pixels, or (clip false) stops clipping.
    virtual void SetClip(bool clip, Vector2 min = {}, Vector2 max = {}) = 0;
};

}  // namespace engine
