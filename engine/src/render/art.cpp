/*
 * Draws the engine's built-in pictures in code and keeps the list of picture definitions. A shape
 * is a function from a point to a distance, negative inside, where the image runs from 0 to 1 on
 * both axes. Canvas methods turn that distance into an opacity per pixel and blend it into
 * premultiplied RGBA bytes. BuiltIns makes the starting definitions, each with a key and a draw
 * function that runs later. Nothing is rasterised until Draw or Entries asks for it, and Entries
 * keeps its images until a registration replaces an existing key.
 */
#include "engine/art.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine {

// x and y must lie inside the image, since nothing here checks them. Channels come back as stored,
// so in a picture drawn by ArtCanvas the colour is already multiplied by alpha.
Color ArtImage::At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

// ---------------------------------------------------------------- canvas

void ArtCanvas::Blend(int x, int y, Color s) {
    // A source with no alpha would leave the pixel as it is, so the arithmetic is skipped. Many
    // shaders passed to Paint return alpha 0 outside their shape and end here.
    if (s.a <= 0.0f) return;
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x)) * 4;
    uint8_t* d = &image_.pixels[i];
    float a = mathf::Clamp01(s.a);
    // The incoming colour has straight alpha, while the stored bytes are premultiplied.
    // Multiplying first lets one formula serve all four channels: source plus what is left of the
    // destination. Half-opaque white over opaque black gives 128 in the colour channels and 255 in
    // alpha.
    float src[4] = {s.r * a, s.g * a, s.b * a, a};
    for (int k = 0; k < 4; ++k) {
        float v = mathf::Clamp01(src[k]) + d[k] / 255.0f * (1.0f - a);
        d[k] = static_cast<uint8_t>(std::lround(mathf::Clamp01(v) * 255.0f));
    }
}

namespace {
template <class F>
void ForEachPixel(const ArtImage& image, F&& f) {
    // Samples at pixel centres, so column 0 of a 128-pixel image is at x = 0.5 / 128, about 0.004.
    // Each axis is divided by its own size, so shapes stretch in images that are not square.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            f(x, y,
              Vector2{(x + 0.5f) / static_cast<float>(image.width),
                      (y + 0.5f) / static_cast<float>(image.height)});
}
}  // namespace

// Antialiases the edge over one px of distance. A pixel centre on the outline gets coverage 0.5,
// one half a px inside gets 1, and one half a px outside gets 0. This relies on the function
// growing at about the rate of true distance near its zero line.
void ArtCanvas::Fill(const std::function<float(Vector2)>& distance, Color color) {
    const float px = pixel();
    ForEachPixel(image_, [&](int x, int y, Vector2 p) {
        float coverage = mathf::Clamp01(0.5f - distance(p) / px);
        if (coverage > 0.0f) Blend(x, y, {color.r, color.g, color.b, color.a * coverage});
    });
}

// Full strength inside the shape, then a squared falloff that reaches zero at radius. Halfway out
// f is 0.5, which leaves a quarter of the colour's alpha.
void ArtCanvas::Glow(const std::function<float(Vector2)>& distance, float radius, Color color) {
    ForEachPixel(image_, [&](int x, int y, Vector2 p) {
        float d = distance(p);
        float f = d <= 0.0f ? 1.0f : 1.0f - mathf::Clamp01(d / radius);
        if (f > 0.0f) Blend(x, y, {color.r, color.g, color.b, color.a * f * f});
    });
}

void ArtCanvas::Stroke(const std::function<float(Vector2)>& distance, float width, Color color) {
    Fill([&](Vector2 p) { return std::fabs(distance(p)) - width * 0.5f; }, color);
}

// The shader returns straight alpha, because Blend does the multiplication. Successive calls layer
// over each other instead of replacing what is there.
void ArtCanvas::Paint(const std::function<Color(Vector2)>& shader) {
    ForEachPixel(image_, [&](int x, int y, Vector2 p) { Blend(x, y, shader(p)); });
}

// ---------------------------------------------------------------- distances

namespace sdf {

float Circle(Vector2 p, Vector2 centre, float radius) { return (p - centre).magnitude() - radius; }

// halfSize includes the rounded corners: the box is shrunk by radius, measured, and grown again by
// the final subtraction. The first term measures points beyond the shrunk box, the second those
// within it. At the centre of a box with half size 0.49 and radius 0.26, q is -0.23 on both axes
// and the result is -0.49.
float RoundedBox(Vector2 p, Vector2 centre, Vector2 halfSize, float radius) {
    Vector2 q{std::fabs(p.x - centre.x) - halfSize.x + radius,
              std::fabs(p.y - centre.y) - halfSize.y + radius};
    Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return outside.magnitude() + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Gives an unsigned distance, so a caller must subtract a thickness to get an inside, as Bar does.
// h is the position of the nearest point along the segment, held to 0..1 so that the ends are
// round. The small floor on the divisor makes a segment of zero length act as a point.
float Segment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 pa = p - a, ba = b - a;
    float h = mathf::Clamp01(Vector2::Dot(pa, ba) / std::max(Vector2::Dot(ba, ba), 1e-12f));
    return (pa - ba * h).magnitude();
}

// Needs at least one vertex: v[0] is read at once and size() - 1 would wrap on an empty list.
// Distances stay squared until the end, so a single square root is enough for all edges.
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    float d = Vector2::Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    // j trails i by one and starts at the last vertex, so the closing edge is handled first and
    // the points need not repeat the first one.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * mathf::Clamp01(Vector2::Dot(w, e) / std::max(Vector2::Dot(e, e), 1e-12f));
        d = std::min(d, Vector2::Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Flips the sign for each edge that crosses the horizontal line through p on one side of
        // it. An odd number of crossings leaves s negative, meaning inside, whichever way round
        // the vertices run. The pairing of >= with < makes a vertex shared by two edges count
        // once.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float Triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) { return Polygon(p, {a, b, c}); }

}  // namespace sdf

// ---------------------------------------------------------------- the built-in pictures

namespace {

using D = std::function<float(Vector2)>;
const Color kWhite{1, 1, 1, 1};
constexpr Vector2 mid{0.5f, 0.5f};  // the image centre
Color White(float a) { return {1, 1, 1, a}; }

// The closures here and below hold copies of their arguments, so the combined shape can outlive
// the parts it was made from.
D Union(D a, D b) {
    return [a, b](Vector2 p) { return std::min(a(p), b(p)); };
}
// Inside the result means inside a and outside b, hence the negated b.
D Subtract(D a, D b) {
    return [a, b](Vector2 p) { return std::max(a(p), -b(p)); };
}
// A positive r grows the shape and a negative one shrinks it.
D Offset(D a, float r) {
    return [a, r](Vector2 p) { return a(p) - r; };
}
// A bar has round ends that reach halfWidth beyond a and b, which matters when placing one close
// to the image edge.
D Bar(Vector2 a, Vector2 b, float halfWidth) {
    return [a, b, halfWidth](Vector2 p) { return sdf::Segment(p, a, b) - halfWidth; };
}
D Poly(std::vector<Vector2> points) {
    return [points](Vector2 p) { return sdf::Polygon(p, points); };
}

// A neon solid: dim body, a lighter inner gradient, a bright rim and a thin inner line.
void NeonSolid(ArtCanvas& c, const D& shape, float rim) {
    c.Fill(shape, White(0.42f));
    c.Paint([&](Vector2 p) {
        float d = shape(p);
        if (d > 0) return Color{1, 1, 1, 0};
        // Adds 0.25 alpha at the outline, fading to nothing 0.25 deep into the shape. Deeper
        // points keep just the dim body.
        float inner = mathf::Clamp01(-d / 0.25f);
        return Color{1, 1, 1, 0.25f * (1.0f - inner)};
    });
    // Offsets move the zero line inward: the rim lies just inside the outline.
    c.Stroke(Offset(shape, -rim * 0.5f), rim, kWhite);
    // With a rim of 0.06 this line is centred 0.132 inside the outline and is 0.021 wide, so a
    // plain gap separates it from the rim.
    c.Stroke(Offset(shape, -rim * 2.2f), rim * 0.35f, White(0.7f));
}

// An icon: a white glyph with a faint glow.
ArtDefinition Icon(std::string key, D shape) {
    ArtDefinition d;
    d.key = std::move(key);
    // The shape is captured by value because the draw function runs long after Icon has returned.
    // The glow goes down first so that the solid glyph lies on top of it.
    d.draw = [shape](ArtCanvas& c) {
        c.Glow(shape, 0.06f, White(0.35f));
        c.Fill(shape, kWhite);
    };
    return d;
}

D Gear() {
    return [](Vector2 p) {
        Vector2 q = p - Vector2{0.5f, 0.5f};
        float a = std::atan2(q.y, q.x);
        // The cosine has eight peaks around the circle, one for each tooth. Tripling and clamping
        // it flattens the peaks and valleys and steepens the flanks, so the radius moves between
        // 0.24 and 0.36.
        float teeth = 0.30f + 0.06f * mathf::Clamp(std::cos(a * 8.0f) * 3.0f, -1.0f, 1.0f);
        float outer = q.magnitude() - teeth;
        float hole = 0.12f - q.magnitude();
        // The larger of the two distances keeps points inside the toothed outline and outside the
        // centre hole of radius 0.12.
        return std::max(outer, hole);
    };
}

D Note() {
    D head = [](Vector2 p) {
        Vector2 q = p - Vector2{0.38f, 0.28f};
        float c = std::cos(0.45f), s = std::sin(0.45f);
        // Rotates the point into the axes of an ellipse tilted by 0.45 radians. Dividing x by 1.3
        // then lets a circle test describe half axes of 0.13 and 0.1. The result is an approximate
        // distance, exact in sign.
        Vector2 r{q.x * c + q.y * s, -q.x * s + q.y * c};
        return (Vector2{r.x / 1.3f, r.y}).magnitude() - 0.1f;
    };
    D stem = Bar({0.49f, 0.3f}, {0.49f, 0.8f}, 0.035f);
    D flag = Poly({{0.49f, 0.8f}, {0.72f, 0.68f}, {0.72f, 0.58f}, {0.49f, 0.68f}});
    return Union(Union(head, stem), flag);
}

std::vector<ArtDefinition> BuiltIns() {
    std::vector<ArtDefinition> out;
    // The border value is used for all four sides and counts source pixels, as DrawContext::Sliced
    // reads it. content is the part of the picture, in fractions, that a sprite's size refers to.
    auto add = [&](std::string key, int w, int h, std::function<void(ArtCanvas&)> draw, ArtRect content = {},
                   float border = 0.0f) {
        ArtDefinition d;
        d.key = std::move(key);
        d.width = w;
        d.height = h;
        d.content = content;
        for (float& b : d.border) b = border;
        d.draw = std::move(draw);
        out.push_back(std::move(d));
    };

    // Must stay the first entry, because Definition returns the front of the list for an unknown
    // key.
    add("square", 16, 16, [](ArtCanvas& c) { c.Paint([](Vector2) { return kWhite; }); });
    add("circle", 128, 128,
        [](ArtCanvas& c) { c.Fill([&](Vector2 p) { return sdf::Circle(p, mid, 0.49f); }, kWhite); });
    add(
        "block", 128, 128,
        [](ArtCanvas& c) {
            NeonSolid(
                c,
                [&](Vector2 p) {
                    // The box reaches the image edge on all sides. Its corner radius is 0.16 *
                    // 128, about 20.5 pixels, so the 28-pixel border holds the whole curve and
                    // slicing stretches just the straight parts.
                    return sdf::RoundedBox(p, mid, {0.5f, 0.5f}, 0.16f);
                },
                0.07f);
        },
        {}, 28.0f);
    add("spike", 128, 128, [](ArtCanvas& c) {
        NeonSolid(c, Poly({{0.04f, 0.0f}, {0.96f, 0.0f}, {0.5f, 0.98f}}), 0.06f);
    });
    add("lava", 128, 128, [](ArtCanvas& c) {
        auto surface = [](Vector2 p) {
            // Both sines make a whole number of cycles over the width, two and five, so the left
            // and right edges match when copies stand side by side. The crest stays at or below
            // 0.935, which leaves room for the stroke on top.
            float wave = 0.86f + 0.05f * std::sin(p.x * 2.0f * kPi * 2.0f) +
                         0.025f * std::sin(p.x * 2.0f * kPi * 5.0f + 1.3f);
            return p.y - wave;
        };
        c.Paint([&](Vector2 p) {
            if (surface(p) > 0) return Color{1, 1, 1, 0};
            // Opacity rises with height, from 0.55 at y = 0 to about 0.94 near the mean surface
            // height.
            float heat = 0.55f + 0.45f * p.y;
            return Color{1, 1, 1, heat};
        });
        for (Vector2 b :
             {Vector2{0.25f, 0.35f}, Vector2{0.62f, 0.55f}, Vector2{0.8f, 0.22f}, Vector2{0.42f, 0.7f}})
            c.Stroke([b](Vector2 p) { return sdf::Circle(p, b, 0.06f); }, 0.02f, White(0.9f));
        c.Stroke(surface, 0.05f, kWhite);
    });
    // The player: a bright core with a rim and a wide halo (the sprite's size is the core).
    add("ball", 256, 256,
        [](ArtCanvas& c) {
            // The core has radius 0.25 around the centre, which is exactly the content rectangle
            // given below. The two must change together, or sprites would no longer match their
            // size.
            auto core = [&](Vector2 p) { return sdf::Circle(p, mid, 0.25f); };
            // Core radius plus glow radius is 0.5, so the halo fades out just as it meets the
            // image edge and shows no cut.
            c.Glow(core, 0.25f, White(0.55f));
            c.Fill(core, White(0.75f));
            c.Paint([&](Vector2 p) {
                // An off-centre highlight: alpha 0.9 at its middle, falling in a straight line to
                // 0 at distance 0.2.
                float r = (p - Vector2{0.45f, 0.55f}).magnitude() / 0.2f;
                return Color{1, 1, 1, r < 1 ? (1 - r) * 0.9f : 0.0f};
            });
            // The positive offset puts this band outside the core, covering distances 0 to 0.03,
            // unlike the rim in NeonSolid, which lies inside.
            c.Stroke(Offset(core, 0.015f), 0.03f, kWhite);
        },
        {0.25f, 0.25f, 0.5f, 0.5f});
    add("glow", 128, 128, [](ArtCanvas& c) {
        c.Paint([&](Vector2 p) {
            float r = mathf::Clamp01((p - mid).magnitude() / 0.5f);
            float f = 1.0f - r;
            return Color{1, 1, 1, f * f};
        });
    });
    add("particle", 64, 64, [](ArtCanvas& c) {
        c.Paint([&](Vector2 p) {
            float r = (p - mid).magnitude() / 0.5f;
            // At r = 1 the exponential alone would still be about 0.018. The factor 1 - r takes it
            // down to zero, so no faint disc edge remains.
            return Color{1, 1, 1, r >= 1 ? 0.0f : std::exp(-r * r * 4.0f) * (1 - r)};
        });
    });
    add("ring", 256, 256, [](ArtCanvas& c) {
        // Already a band, from radius 0.325 to 0.395, so it can be passed to Fill and Glow like a
        // solid.
        auto ring = [&](Vector2 p) { return std::fabs(sdf::Circle(p, mid, 0.36f)) - 0.035f; };
        c.Glow(ring, 0.12f, White(0.5f));
        c.Fill(ring, kWhite);
        c.Stroke([&](Vector2 p) { return sdf::Circle(p, mid, 0.28f); }, 0.012f, White(0.6f));
    });
    add("switcher", 128, 128, [](ArtCanvas& c) {
        D diamond = Poly({{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}});
        NeonSolid(c, diamond, 0.05f);
        // Both triangles share the back edge at x = 0.36, so cutting the small one out of the
        // large one leaves a V shape open at the back.
        D chevron = Subtract(Poly({{0.36f, 0.3f}, {0.66f, 0.5f}, {0.36f, 0.7f}}),
                             Poly({{0.36f, 0.42f}, {0.5f, 0.5f}, {0.36f, 0.58f}}));
        c.Fill(chevron, kWhite);
    });
    add("arrow", 128, 128, [](ArtCanvas& c) {
        D arrow = Poly({{0.1f, 0.38f},
                        {0.55f, 0.38f},
                        {0.55f, 0.15f},
                        {0.95f, 0.5f},
                        {0.55f, 0.85f},
                        {0.55f, 0.62f},
                        {0.1f, 0.62f}});
        c.Glow(arrow, 0.08f, White(0.4f));
        NeonSolid(c, arrow, 0.045f);
    });
    add("diamond", 128, 128, [](ArtCanvas& c) {
        NeonSolid(c, Poly({{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}}), 0.06f);
    });
    add("star", 128, 128, [](ArtCanvas& c) {
        std::vector<Vector2> pts;
        for (int i = 0; i < 10; ++i) {
            // Ten vertices, 36 degrees apart, alternate between the outer and inner radius.
            // Starting at a quarter turn points one tip straight towards y = 1.
            float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
            float r = i % 2 == 0 ? 0.48f : 0.2f;
            pts.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
        }
        c.Fill(Poly(pts), kWhite);
    });
    add("finish", 128, 32, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) {
            // 16 by 4 cells on a 128 by 32 image make squares of 8 pixels. Neighbouring cells
            // differ in the parity of cx + cy, which gives the checker pattern.
            int cx = static_cast<int>(p.x * 16), cy = static_cast<int>(p.y * 4);
            return (cx + cy) % 2 ? Color{1, 1, 1, 1} : Color{1, 1, 1, 0.25f};
        });
    });
    // Lines and trails: u runs along, v across; a bright core with soft edges.
    add("line", 16, 32, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) {
            float d = std::fabs(p.y - 0.5f) / 0.5f;
            // Flat out to 35% of the half width, then fading to zero at the edge. At d = 0.675
            // core is 0.5 and the squared alpha is 0.25.
            float core = d < 0.35f ? 1.0f : 1.0f - mathf::Clamp01((d - 0.35f) / 0.65f);
            return Color{1, 1, 1, core * core};
        });
    });
    add("gradient", 8, 64, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) { return Color{1, 1, 1, 1.0f - p.y}; });
    });

    // UI: nine-sliced panels and buttons, the slider knob.
    add(
        "panel", 96, 96,
        [](ArtCanvas& c) {
            // The corner ends about 26 pixels from the image edge: a margin of 0.01 plus a radius
            // of 0.26, times 96. That must stay below the 30-pixel border, or slicing would
            // stretch the curve.
            c.Fill([&](Vector2 p) { return sdf::RoundedBox(p, mid, {0.49f, 0.49f}, 0.26f); }, kWhite);
        },
        {}, 30.0f);
    add(
        "panel_outline", 96, 96,
        [](ArtCanvas& c) {
            c.Stroke(
                [&](Vector2 p) {
                    return sdf::RoundedBox(p, mid, {0.46f, 0.46f}, 0.24f);
                },
                0.04f, kWhite);
        },
        {}, 30.0f);
    add(
        "button", 96, 96,
        [](ArtCanvas& c) {
            NeonSolid(
                c,
                [&](Vector2 p) {
                    // Margin and radius add up to 0.31 * 96, just under 30 pixels, which the
                    // 32-pixel border covers.
                    return sdf::RoundedBox(p, mid, {0.49f, 0.49f}, 0.3f);
                },
                0.045f);
        },
        {}, 32.0f);
    add("knob", 64, 64, [](ArtCanvas& c) {
        auto knob = [&](Vector2 p) { return sdf::Circle(p, mid, 0.4f); };
        // The glow ends at 0.4 + 0.1 = 0.5, exactly at the image edge.
        c.Glow(knob, 0.1f, White(0.4f));
        c.Fill(knob, kWhite);
    });

    // Icons.
    out.push_back(Icon("icon_play", Poly({{0.3f, 0.18f}, {0.82f, 0.5f}, {0.3f, 0.82f}})));
    out.push_back(Icon("icon_pause", Union(Bar({0.36f, 0.22f}, {0.36f, 0.78f}, 0.07f),
                                           Bar({0.64f, 0.22f}, {0.64f, 0.78f}, 0.07f))));
    out.push_back(
        Icon("icon_home", Union(Poly({{0.12f, 0.5f}, {0.5f, 0.86f}, {0.88f, 0.5f}}),
                                Subtract(
                                    [](Vector2 p) {
                                        return sdf::RoundedBox(p, {0.5f, 0.34f}, {0.26f, 0.2f}, 0.02f);
                                    },
                                    [](Vector2 p) {
                                        // The door's lower edge, 0.26 - 0.12, equals the wall's,
                                        // 0.34 - 0.2, so the cut is open at the bottom.
                                        return sdf::RoundedBox(p, {0.5f, 0.26f}, {0.07f, 0.12f}, 0.01f);
                                    }))));
    out.push_back(
        Icon("icon_retry", Union(Subtract(
                                     [](Vector2 p) {
                                         // A ring with the wedge from 0 to 45 degrees cut away.
                                         // The arrowhead is centred at x = 0.78, on the ring's
                                         // middle radius, and points into that gap.
                                         return std::fabs(sdf::Circle(p, {0.5f, 0.5f}, 0.28f)) - 0.055f;
                                     },
                                     Poly({{0.5f, 0.5f}, {1.0f, 0.5f}, {1.0f, 1.0f}})),
                                 Poly({{0.64f, 0.5f}, {0.92f, 0.5f}, {0.78f, 0.7f}}))));
    out.push_back(Icon("icon_music", Note()));
    // The note is cut with a bar twice as wide as the slash drawn afterwards, which leaves a clear
    // gap of 0.035 on both sides of it.
    out.push_back(Icon("icon_music_off", Union(Subtract(Note(), Bar({0.15f, 0.85f}, {0.85f, 0.15f}, 0.07f)),
                                               Bar({0.15f, 0.85f}, {0.85f, 0.15f}, 0.035f))));
    out.push_back(Icon("icon_settings", Gear()));
    out.push_back(Icon("icon_edit", Union(Bar({0.28f, 0.28f}, {0.74f, 0.74f}, 0.08f),
                                          Poly({{0.16f, 0.16f}, {0.3f, 0.2f}, {0.2f, 0.3f}}))));
    out.push_back(
        Icon("icon_delete", Union(Subtract(
                                      [](Vector2 p) {
                                          return sdf::RoundedBox(p, {0.5f, 0.42f}, {0.22f, 0.28f}, 0.04f);
                                      },
                                      Union(Bar({0.42f, 0.26f}, {0.42f, 0.56f}, 0.025f),
                                            Bar({0.58f, 0.26f}, {0.58f, 0.56f}, 0.025f))),
                                  Bar({0.22f, 0.76f}, {0.78f, 0.76f}, 0.04f))));
    out.push_back(Icon("icon_upload", Union(Union(Poly({{0.5f, 0.86f}, {0.76f, 0.58f}, {0.24f, 0.58f}}),
                                                  Bar({0.5f, 0.62f}, {0.5f, 0.34f}, 0.06f)),
                                            Bar({0.2f, 0.18f}, {0.8f, 0.18f}, 0.05f))));
    out.push_back(Icon("icon_download", Union(Union(Poly({{0.5f, 0.3f}, {0.76f, 0.58f}, {0.24f, 0.58f}}),
                                                    Bar({0.5f, 0.54f}, {0.5f, 0.84f}, 0.06f)),
                                              Bar({0.2f, 0.16f}, {0.8f, 0.16f}, 0.05f))));
    out.push_back(Icon("icon_close", Union(Bar({0.24f, 0.24f}, {0.76f, 0.76f}, 0.065f),
                                           Bar({0.24f, 0.76f}, {0.76f, 0.24f}, 0.065f))));
    out.push_back(Icon("icon_check", Union(Bar({0.2f, 0.52f}, {0.42f, 0.28f}, 0.07f),
                                           Bar({0.42f, 0.28f}, {0.82f, 0.74f}, 0.07f))));
    out.push_back(Icon(
        "icon_plus", Union(Bar({0.5f, 0.2f}, {0.5f, 0.8f}, 0.07f), Bar({0.2f, 0.5f}, {0.8f, 0.5f}, 0.07f))));
    out.push_back(Icon("icon_minus", Bar({0.2f, 0.5f}, {0.8f, 0.5f}, 0.07f)));
    out.push_back(Icon("icon_back", Union(Poly({{0.14f, 0.5f}, {0.46f, 0.8f}, {0.46f, 0.2f}}),
                                          Bar({0.4f, 0.5f}, {0.84f, 0.5f}, 0.07f))));
    out.push_back(Icon("icon_next", Union(Poly({{0.86f, 0.5f}, {0.54f, 0.8f}, {0.54f, 0.2f}}),
                                          Bar({0.16f, 0.5f}, {0.6f, 0.5f}, 0.07f))));
    out.push_back(
        Icon("icon_search", Union(
                                [](Vector2 p) {
                                    return std::fabs(sdf::Circle(p, {0.42f, 0.58f}, 0.22f)) - 0.055f;
                                },
                                Bar({0.58f, 0.42f}, {0.82f, 0.18f}, 0.07f))));
    out.push_back(
        Icon("icon_lock", Union(
                              [](Vector2 p) {
                                  return sdf::RoundedBox(p, {0.5f, 0.34f}, {0.26f, 0.2f}, 0.04f);
                              },
                              [](Vector2 p) {
                                  float arc = std::fabs(sdf::Circle(p, {0.5f, 0.56f}, 0.17f)) - 0.05f;
                                  // Below y = 0.5 the distance is forced far outside, beyond the
                                  // reach of the glow, so just the upper arc is drawn. The lock
                                  // body reaches up to 0.54 and hides the cut ends.
                                  return p.y < 0.5f ? 1.0f : arc;
                              })));
    out.push_back(Icon("icon_info", Union(Bar({0.5f, 0.2f}, {0.5f, 0.56f}, 0.07f), [](Vector2 p) {
                           return sdf::Circle(p, {0.5f, 0.76f}, 0.08f);
                       })));
    out.push_back(Icon(
        "icon_folder",
        Poly({{0.12f, 0.2f}, {0.88f, 0.2f}, {0.88f, 0.7f}, {0.5f, 0.7f}, {0.42f, 0.8f}, {0.12f, 0.8f}})));
    // The lambda is called on the spot to build the vertex list, in the same way as the star
    // picture but with smaller radii.
    out.push_back(Icon("icon_star", Poly([] {
                           std::vector<Vector2> pts;
                           for (int i = 0; i < 10; ++i) {
                               float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
                               float r = i % 2 == 0 ? 0.42f : 0.17f;
                               pts.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
                           }
                           return pts;
                       }())));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- catalogue

ArtCatalogue& ArtCatalogue::Instance() {
    // Constructed on the first call, which builds the definitions but draws no image.
    static ArtCatalogue catalogue;
    return catalogue;
}

ArtCatalogue::ArtCatalogue() : definitions_(BuiltIns()) {}

// Keys stay unique: a known key is replaced in place, a new one is appended. Appending may move
// the vector, so a reference obtained from Definition must not be kept across this call.
void ArtCatalogue::Register(ArtDefinition definition) {
    for (auto& d : definitions_)
        if (d.key == definition.key) {
            d = std::move(definition);
            // Entries looks at the number of images alone, so it would not notice a definition
            // that changed in place. Dropping the images makes it draw them again, while an
            // appended definition leaves the existing ones valid.
            entries_.clear();
            ++version_;
            return;
        }
    definitions_.push_back(std::move(definition));
    ++version_;
}

bool ArtCatalogue::Has(const std::string& key) const {
    return std::any_of(definitions_.begin(), definitions_.end(),
                       [&](const ArtDefinition& d) { return d.key == key; });
}

const ArtDefinition& ArtCatalogue::Definition(const std::string& key) const {
    for (const auto& d : definitions_)
        if (d.key == key) return d;
    // The list starts with the built-ins and nothing here removes from it, so there is a front
    // entry to return.
    return definitions_.front();  // "square"
}

// Rasterises anew on each call and stores nothing. A definition with no draw function yields the
// image just as it was constructed.
ArtImage ArtCatalogue::Draw(const std::string& key) const {
    const ArtDefinition& d = Definition(key);
    ArtImage image(d.width, d.height);
    ArtCanvas canvas(image);
    if (d.draw) d.draw(canvas);
    return image;
}

const std::vector<ArtEntry>& ArtCatalogue::Entries() {
    // Images and definitions share their indices, so the images still to be drawn are those past
    // the current end. Drawing by key finds the same definition because keys are unique.
    for (size_t i = entries_.size(); i < definitions_.size(); ++i) {
        ArtEntry entry;
        entry.definition = definitions_[i];
        entry.image = Draw(definitions_[i].key);
        entries_.push_back(std::move(entry));
    }
    return entries_;
}

}  // namespace engine
