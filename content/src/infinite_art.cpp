// The pictures of the infinite mode: the backdrop layers, the side walls, mines, the switchers'
// gate and mode glyphs, and the icons of the graphics and lights switches. Drawn white; the
// renderers tint them with the palette.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "art_shapes.h"
#include "content/player_rig.h"
#include "content/tile_catalogue.h"
#include "engine/art.h"
#include "infinite_scene.h"

namespace vantorra::content::infinite {

namespace {

using art_shapes::Bar;
using art_shapes::Box;
using art_shapes::Circle;
using art_shapes::Poly;
using art_shapes::Ring;
using art_shapes::Shape;
using art_shapes::Union;
using engine::ArtCanvas;
using engine::Color;
using engine::Vector2;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color White(float a) { return {1, 1, 1, a}; }
constexpr Vector2 kMid{0.5f, 0.5f};
constexpr float kPi = 3.14159265f;

void Register(std::string key, int w, int h, std::function<void(ArtCanvas&)> draw) {
    art_shapes::RegisterArt(std::move(key), w, h, std::move(draw));
}

void Icon(ArtCanvas& c, const Shape& glyph, float alpha = 1.0f) { art_shapes::GlowIcon(c, glyph, alpha); }

// A slash across an icon: the switch is off.
Shape Slash() { return Bar({0.16f, 0.16f}, {0.84f, 0.84f}, 0.05f); }

Shape Sparkle(Vector2 at, float r) {
    return Poly({{at.x, at.y + r},
                 {at.x + 0.28f * r, at.y + 0.28f * r},
                 {at.x + r, at.y},
                 {at.x + 0.28f * r, at.y - 0.28f * r},
                 {at.x, at.y - r},
                 {at.x - 0.28f * r, at.y - 0.28f * r},
                 {at.x - r, at.y},
                 {at.x - 0.28f * r, at.y + 0.28f * r}});
}

Shape Bulb() {
    return Union(Union(Circle({0.5f, 0.58f}, 0.24f), Box({0.5f, 0.3f}, {0.11f, 0.08f}, 0.02f)),
                 Box({0.5f, 0.18f}, {0.08f, 0.03f}, 0.02f));
}

// Soft rays around the bulb.
Shape Rays() {
    Shape rays = Bar({0.5f, 0.9f}, {0.5f, 0.96f}, 0.025f);
    for (float a : {0.5f, 1.1f, 2.05f, 2.65f}) {
        const Vector2 from{0.5f + 0.34f * std::cos(a), 0.58f + 0.34f * std::sin(a)};
        const Vector2 to{0.5f + 0.42f * std::cos(a), 0.58f + 0.42f * std::sin(a)};
        rays = Union(rays, Bar(from, to, 0.025f));
    }
    return rays;
}

void DrawArt() {
    // A faint grid of glowing lines with nodes at the crossings; it repeats seamlessly.
    Register(art::kBackdropGrid, 128, 128, [](ArtCanvas& c) {
        const Shape lines =
            Union(Bar({0.0f, 0.0f}, {1.0f, 0.0f}, 0.006f), Bar({0.0f, 0.0f}, {0.0f, 1.0f}, 0.006f));
        const Shape edges = Union(
            lines, Union(Bar({0.0f, 1.0f}, {1.0f, 1.0f}, 0.006f), Bar({1.0f, 0.0f}, {1.0f, 1.0f}, 0.006f)));
        c.Glow(edges, 0.04f, White(0.05f));
        c.Fill(edges, White(0.065f));
        for (Vector2 node : {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}}) {
            c.Glow(Circle(node, 0.02f), 0.06f, White(0.15f));
            c.Fill(Circle(node, 0.015f), White(0.3f));
        }
        c.Fill(Circle(kMid, 0.008f), White(0.2f));
    });
    // Thin vertical streaks of light at fixed places: the sense of speed.
    Register(art::kBackdropStreaks, 128, 256, [](ArtCanvas& c) {
        const float xs[5] = {0.08f, 0.29f, 0.47f, 0.68f, 0.9f};
        const float ys[5] = {0.15f, 0.62f, 0.3f, 0.82f, 0.5f};
        const float lengths[5] = {0.22f, 0.12f, 0.3f, 0.16f, 0.1f};
        for (int i = 0; i < 5; ++i) {
            const float x = xs[i], y = ys[i], l = lengths[i];
            c.Paint([=](Vector2 p) {
                const float dx = std::fabs(p.x - x) * 128.0f;  // pixels
                const float along = (p.y - (y - l * 0.5f)) / l;
                if (dx > 3.0f || along < 0.0f || along > 1.0f) return Color{0, 0, 0, 0};
                const float fade = std::sin(along * kPi);
                return White(fade * (1.0f - dx / 3.0f) * 0.35f);
            });
        }
    });
    // The side wall: a bright rim on its inner (right-hand) side, a dim body with notches.
    Register(art::kWall, 64, 128, [](ArtCanvas& c) {
        c.Fill(Box({0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f), White(0.12f));
        for (float y : {0.25f, 0.75f}) c.Fill(Box({0.45f, y}, {0.22f, 0.025f}, 0.02f), White(0.35f));
        const Shape rim = Bar({0.9f, -0.1f}, {0.9f, 1.1f}, 0.045f);
        c.Glow(rim, 0.2f, White(0.35f));
        c.Fill(rim, kWhite);
    });
    // A mine: a core with eight spikes and a bright ring.
    Register(art::kMine, 128, 128, [](ArtCanvas& c) {
        std::vector<Vector2> star;
        for (int i = 0; i < 16; ++i) {
            const float a = static_cast<float>(i) * kPi / 8.0f;
            const float r = i % 2 == 0 ? 0.48f : 0.27f;
            star.push_back({0.5f + r * std::cos(a), 0.5f + r * std::sin(a)});
        }
        const Shape body = Poly(star);
        c.Glow(body, 0.1f, White(0.5f));
        c.Fill(body, White(0.55f));
        c.Stroke(Circle(kMid, 0.2f), 0.05f, kWhite);
        c.Fill(Circle(kMid, 0.09f), kWhite);
    });
    // The switchers: a gate of light across the view, a chevron pointing up, the mode glyphs.
    Register(art::kGate, 64, 64, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) {
            const float d = std::fabs(p.y - 0.5f) * 2.0f;
            const float core = d < 0.18f ? 1.0f : 0.0f;
            return White(std::max(core, (1.0f - d) * (1.0f - d) * 0.6f));
        });
    });
    Register(art::kChevron, 96, 96, [](ArtCanvas& c) {
        Icon(c, Union(Bar({0.2f, 0.35f}, {0.5f, 0.65f}, 0.07f), Bar({0.5f, 0.65f}, {0.8f, 0.35f}, 0.07f)),
             0.9f);
    });
    Register(art::kZigzag, 128, 128, [](ArtCanvas& c) {
        Icon(c, Union(Union(Bar({0.2f, 0.15f}, {0.62f, 0.45f}, 0.05f),
                            Bar({0.62f, 0.45f}, {0.38f, 0.62f}, 0.05f)),
                      Union(Bar({0.38f, 0.62f}, {0.7f, 0.85f}, 0.05f),
                            Poly({{0.78f, 0.92f}, {0.56f, 0.86f}, {0.74f, 0.72f}}))));
    });
    Register(art::kFinger, 128, 128, [](ArtCanvas& c) {
        const Shape pad = Union(Box({0.5f, 0.42f}, {0.12f, 0.2f}, 0.1f), Circle({0.5f, 0.64f}, 0.12f));
        Icon(c, Union(pad, Union(Bar({0.2f, 0.3f}, {0.32f, 0.3f}, 0.03f),
                                 Bar({0.68f, 0.3f}, {0.8f, 0.3f}, 0.03f))));
        c.Stroke(Ring({0.5f, 0.64f}, 0.24f, 0.0f), 0.03f, White(0.6f));
    });
    // Switch icons: a sparkle (graphics) and a light bulb (lights), each with an "off" look.
    Register(art::kIconGraphics, 96, 96, [](ArtCanvas& c) {
        Icon(c, Union(Sparkle({0.45f, 0.45f}, 0.32f), Sparkle({0.78f, 0.78f}, 0.14f)));
    });
    Register(art::kIconGraphicsOff, 96, 96, [](ArtCanvas& c) {
        Icon(c, Union(Sparkle({0.45f, 0.45f}, 0.32f), Sparkle({0.78f, 0.78f}, 0.14f)), 0.45f);
        Icon(c, Slash());
    });
    Register(art::kIconLights, 96, 96, [](ArtCanvas& c) { Icon(c, Union(Bulb(), Rays())); });
    Register(art::kIconLightsOff, 96, 96, [](ArtCanvas& c) {
        Icon(c, Bulb(), 0.45f);
        Icon(c, Slash());
    });
    // A soft wide glow behind the title.
    Register(art::kTitle, 256, 64, [](ArtCanvas& c) {
        c.Paint([](Vector2 p) {
            const float dx = (p.x - 0.5f) * 2.0f, dy = (p.y - 0.5f) * 2.0f;
            const float d = std::sqrt(dx * dx * 0.6f + dy * dy * 1.4f);
            const float f = std::max(0.0f, 1.0f - d);
            return White(f * f * 0.7f);
        });
    });
}

}  // namespace

void RegisterInfiniteArt() {
    static const bool registered = [] {
        RegisterTileArt();
        RegisterPlayerArt();
        DrawArt();
        return true;
    }();
    (void)registered;
}

}  // namespace vantorra::content::infinite
