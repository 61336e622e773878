// Distance-field shapes the content pictures are drawn from (tiles, object icons, player art).
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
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

}  // namespace vantorra::content::art_shapes
