#pragma once
// The procedural art catalogue: every picture the game shows is drawn by code into an RGBA image
// at start-up (rounded blocks, spikes, lava, the glowing player, portal rings, switchers, arrows,
// particles, UI panels and icons), so the repository holds no binary art.
//
// A Sprite names its picture through `Sprite::art` (a key of this catalogue). Pictures are drawn
// white-on-transparent with neon rims and soft glows; the colour of the renderer tints them. An
// unknown key draws the plain "square".
//
// Pixels are premultiplied RGBA8. A picture may reach past the sprite's own rectangle (a glow
// halo): `content` gives the part of the image that the sprite's size covers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct ArtImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // premultiplied RGBA, rows from the bottom up

    ArtImage() = default;
    ArtImage(int w, int h)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
    Color At(int x, int y) const;  // premultiplied
};

// Fractions of an image (0..1, origin bottom-left).
struct ArtRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// A drawing surface in normalised coordinates: (0, 0) is the bottom-left and (1, 1) the top-right
// corner of the image (non-square images stretch x). Shapes are signed-distance functions
// rendered with one pixel of anti-aliasing and composited "over" what is there.
class ArtCanvas {
   public:
    explicit ArtCanvas(ArtImage& image) : image_(image) {}
    int width() const { return image_.width; }
    int height() const { return image_.height; }

    // Calls `distance(p)` for each pixel centre p (normalised) and fills where it is < 0 with
    // `color` (straight alpha), softened over about one pixel.
    void Fill(const std::function<float(Vector2)>& distance, Color color);
    // A glow: colour alpha × falloff^2 where falloff = 1 - clamp(distance / radius) outside the
    // shape (distance > 0) and full inside.
    void Glow(const std::function<float(Vector2)>& distance, float radius, Color color);
    // A stroke of `width` centred on the zero line of `distance`.
    void Stroke(const std::function<float(Vector2)>& distance, float width, Color color);
    // Per pixel colour (straight alpha) from position.
    void Paint(const std::function<Color(Vector2)>& shader);

    // Pixel size in normalised units (x), for anti-aliasing widths.
    float pixel() const { return 1.0f / static_cast<float>(image_.width); }

   private:
    void Blend(int x, int y, Color straight);
    ArtImage& image_;
};

// Signed distances (negative inside) in normalised coordinates.
namespace sdf {
float Circle(Vector2 p, Vector2 centre, float radius);
float RoundedBox(Vector2 p, Vector2 centre, Vector2 halfSize, float radius);
float Segment(Vector2 p, Vector2 a, Vector2 b);  // distance to a segment (never negative)
float Triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c);
float Polygon(Vector2 p, const std::vector<Vector2>& points);
}  // namespace sdf

struct ArtDefinition {
    std::string key;
    int width = 128;
    int height = 128;
    ArtRect content;       // the part of the image the sprite's rectangle covers
    float border[4] = {};  // nine-slice borders in pixels: left, bottom, right, top
    std::function<void(ArtCanvas&)> draw;
};

struct ArtEntry {
    ArtDefinition definition;
    ArtImage image;
};

class ArtCatalogue {
   public:
    // The built-in pictures; `Register` adds more (before the renderer builds its atlas).
    static ArtCatalogue& Instance();

    void Register(ArtDefinition definition);
    bool Has(const std::string& key) const;
    // The definition of `key`, or of "square" when unknown.
    const ArtDefinition& Definition(const std::string& key) const;
    // Draws every picture (cached after the first call; a later Register draws only the new one).
    const std::vector<ArtEntry>& Entries();
    // Draws one picture now (for tests and tools).
    ArtImage Draw(const std::string& key) const;
    // Rises when a picture is registered.
    unsigned version() const { return version_; }

   private:
    ArtCatalogue();
    std::vector<ArtDefinition> definitions_;
    std::vector<ArtEntry> entries_;
    unsigned version_ = 1;
};

}  // namespace engine
