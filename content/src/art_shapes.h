// Distance-field shapes the content pictures are drawn from (tiles, object icons, player art).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/art.h"
#include "engine/math.h"

namespace vantorra::content::art_shapes {

// Signed distance to a shape's outline: negative inside.
using Shape = std::function<float(engine::Vector2)>;

inline Shape Circle(engine::Vector2 centre, float radius) {
    return [centre, radius](engine::Vector2 p) { return engine::sdf::Circle(p, centre, radius); };
}
inline Shape Ring(engine::Vector2 centre, float radius, float halfWidth) {
    return [centre, radius, halfWidth](engine::Vector2 p) {
        return std::fabs(engine::sdf::Circle(p, centre, radius)) - halfWidth;
    };
}
inline Shape Box(engine::Vector2 centre, engine::Vector2 half, float radius) {
    return [centre, half, radius](engine::Vector2 p) {
        return engine::sdf::RoundedBox(p, centre, half, radius);
    };
}
inline Shape Bar(engine::Vector2 a, engine::Vector2 b, float halfWidth) {
    return [a, b, halfWidth](engine::Vector2 p) { return engine::sdf::Segment(p, a, b) - halfWidth; };
}
inline Shape Poly(std::vector<engine::Vector2> points) {
    return [points = std::move(points)](engine::Vector2 p) { return engine::sdf::Polygon(p, points); };
}
inline Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](engine::Vector2 p) { return std::min(a(p), b(p)); };
}

// `a` with `b` cut out of it.
inline Shape Minus(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](engine::Vector2 p) { return std::max(a(p), -b(p)); };
}

// Registers the picture `key` drawn by `draw` (once: a key the catalogue has is left alone).
inline void RegisterArt(std::string key, int w, int h, std::function<void(engine::ArtCanvas&)> draw) {
    engine::ArtCatalogue& catalogue = engine::ArtCatalogue::Instance();
    if (catalogue.Has(key)) return;
    engine::ArtDefinition d;
    d.key = std::move(key);
    d.width = w;
    d.height = h;
    d.draw = std::move(draw);
    catalogue.Register(std::move(d));
}

// A glyph of the UI icons: a soft glow around the solid white shape.
inline void GlowIcon(engine::ArtCanvas& c, const Shape& glyph, float alpha = 1.0f) {
    c.Glow(glyph, 0.08f, engine::Color{1, 1, 1, 0.4f * alpha});
    c.Fill(glyph, engine::Color{1, 1, 1, alpha});
}

}  // namespace vantorra::content::art_shapes
