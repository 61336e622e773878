// The player's pictures: one clearly different glowing shape per control mode, and the soft edge
// gradient beside the view. Drawn white; the renderers tint them with the player colour.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "art_shapes.h"
#include "content/player_rig.h"
#include "engine/art.h"

namespace vantorra::content {

namespace {

using art_shapes::Bar;
using art_shapes::Circle;
using art_shapes::Poly;
using art_shapes::Ring;
using art_shapes::Shape;
using art_shapes::Union;
using engine::ArtCanvas;
using engine::ArtDefinition;
using engine::Color;
using engine::Vector2;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Vector2 kMid{0.5f, 0.5f};
Color White(float a) { return {1, 1, 1, a}; }

Shape Subtract(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](Vector2 p) { return std::max(a(p), -b(p)); };
}

// A glowing neon body: halo, dim fill, bright rim.
void Neon(ArtCanvas& c, const Shape& shape, float rim = 0.035f, float fill = 0.45f) {
    c.Glow(shape, 0.14f, White(0.45f));
    c.Fill(shape, White(fill));
    c.Stroke([&](Vector2 p) { return shape(p) + rim * 0.5f; }, rim, kWhite);
}

ArtDefinition Art(std::string key, int w, int h, std::function<void(ArtCanvas&)> draw) {
    ArtDefinition d;
    d.key = std::move(key);
    d.width = w;
    d.height = h;
    d.draw = std::move(draw);
    return d;
}

std::vector<ArtDefinition> PlayerArt() {
    std::vector<ArtDefinition> out;
    // Mode 1, follow the finger: an orb with an inner ring and a highlight.
    out.push_back(Art(kArtMode1, 128, 128, [](ArtCanvas& c) {
        Neon(c, Circle(kMid, 0.3f), 0.04f, 0.5f);
        c.Stroke(Circle(kMid, 0.18f), 0.02f, White(0.8f));
        c.Fill(Circle({0.42f, 0.58f}, 0.07f), White(0.9f));
    }));
    // Mode 2, diagonal zigzag: an arrowhead pointing up (turned ±45° toward the motion).
    out.push_back(Art(kArtMode2, 128, 128, [](ArtCanvas& c) {
        Neon(c, Poly({{0.5f, 0.9f}, {0.82f, 0.14f}, {0.5f, 0.34f}, {0.18f, 0.14f}}), 0.035f);
    }));
    // Mode 3, wall-to-wall dash: a wedge pointing right with speed bars behind it.
    out.push_back(Art(kArtMode3, 128, 128, [](ArtCanvas& c) {
        Neon(c, Poly({{0.34f, 0.2f}, {0.92f, 0.5f}, {0.34f, 0.8f}, {0.48f, 0.5f}}), 0.035f);
        for (float y : {0.34f, 0.5f, 0.66f})
            c.Fill(Bar({0.08f, y}, {0.3f - std::fabs(y - 0.5f), y}, 0.022f), White(0.85f));
    }));
    // Mode 4, sideways gravity: a dome with a thruster nozzle below (flipped with the gravity side).
    out.push_back(Art(kArtMode4, 128, 128, [](ArtCanvas& c) {
        const Shape dome = Subtract(Circle({0.5f, 0.46f}, 0.34f),
                                    Poly({{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.4f}, {0.0f, 0.4f}}));
        const Shape nozzle = Poly({{0.36f, 0.16f}, {0.64f, 0.16f}, {0.58f, 0.4f}, {0.42f, 0.4f}});
        Neon(c, Union(dome, nozzle), 0.035f);
        c.Fill(Circle({0.5f, 0.58f}, 0.08f), White(0.9f));
    }));
    // Mode 5, sling: a square frame with a crosshair.
    out.push_back(Art(kArtMode5, 128, 128, [](ArtCanvas& c) {
        const Shape frame = [](Vector2 p) {
            return std::fabs(engine::sdf::RoundedBox(p, kMid, {0.32f, 0.32f}, 0.08f)) - 0.045f;
        };
        Neon(c, frame, 0.03f, 0.8f);
        c.Fill(Union(Bar({0.5f, 0.3f}, {0.5f, 0.7f}, 0.02f), Bar({0.3f, 0.5f}, {0.7f, 0.5f}, 0.02f)),
               White(0.9f));
        c.Fill(Circle(kMid, 0.06f), kWhite);
    }));
    // Mode 6, line hop: a small ring with a claw toward the next hop (it keeps its own colour).
    out.push_back(Art(kArtMode6, 128, 128, [](ArtCanvas& c) {
        Neon(c, Union(Ring(kMid, 0.24f, 0.05f), Poly({{0.72f, 0.62f}, {0.95f, 0.5f}, {0.72f, 0.38f}})), 0.03f,
             0.8f);
        c.Fill(Circle(kMid, 0.09f), White(0.9f));
    }));
    // Edge gradient: opaque at the left edge, clear to the right.
    out.push_back(Art(kArtEdgeGradient, 64, 8, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) {
            const float f = 1.0f - p.x;
            return Color{1, 1, 1, f * f};
        });
    }));
    return out;
}

}  // namespace

void RegisterPlayerArt() {
    auto& catalogue = engine::ArtCatalogue::Instance();
    for (ArtDefinition& definition : PlayerArt())
        if (!catalogue.Has(definition.key)) catalogue.Register(std::move(definition));
}

}  // namespace vantorra::content
