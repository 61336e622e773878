// The pictures of the main menu: the icons of its buttons and the track of its switches. Drawn
// white; the UI tints them.
#include <cmath>

#include "art_shapes.h"
#include "content/player_rig.h"
#include "engine/art.h"
#include "infinite_scene.h"
#include "menu_scene.h"

namespace vantorra::content::menu {

namespace {

using art_shapes::Bar;
using art_shapes::Box;
using art_shapes::Circle;
using art_shapes::GlowIcon;
using art_shapes::Minus;
using art_shapes::Poly;
using art_shapes::RegisterArt;
using art_shapes::Ring;
using art_shapes::Shape;
using art_shapes::Union;
using engine::ArtCanvas;
using engine::Vector2;

// An ellipse outline (approximate distance, fine for strokes of icon width).
Shape EllipseRing(Vector2 centre, Vector2 radii, float halfWidth) {
    return [=](Vector2 p) {
        const Vector2 q{(p.x - centre.x) / radii.x, (p.y - centre.y) / radii.y};
        const float k = std::sqrt(q.x * q.x + q.y * q.y);
        return std::fabs(k - 1.0f) * std::min(radii.x, radii.y) - halfWidth;
    };
}

void DrawArt() {
    // Infinity: two loops side by side.
    RegisterArt(art::kInfinity, 128, 128, [](ArtCanvas& c) {
        GlowIcon(c, Union(EllipseRing({0.31f, 0.5f}, {0.19f, 0.16f}, 0.045f),
                          EllipseRing({0.69f, 0.5f}, {0.19f, 0.16f}, 0.045f)));
    });
    // Power: a ring open at the top with a bar through the gap.
    RegisterArt(art::kPower, 128, 128, [](ArtCanvas& c) {
        const Shape ring = Minus(Ring({0.5f, 0.46f}, 0.3f, 0.05f), Box({0.5f, 0.82f}, {0.14f, 0.24f}, 0.0f));
        GlowIcon(c, Union(ring, Bar({0.5f, 0.5f}, {0.5f, 0.86f}, 0.05f)));
    });
    // A video: a rounded screen with a play mark.
    RegisterArt(art::kVideo, 128, 128, [](ArtCanvas& c) {
        const Shape screen =
            Minus(Box({0.5f, 0.5f}, {0.4f, 0.28f}, 0.1f), Box({0.5f, 0.5f}, {0.33f, 0.21f}, 0.06f));
        GlowIcon(c, Union(screen, Poly({{0.43f, 0.37f}, {0.43f, 0.63f}, {0.64f, 0.5f}})));
    });
    // A speech bubble with three dots.
    RegisterArt(art::kSocial, 128, 128, [](ArtCanvas& c) {
        const Shape bubble = Union(Box({0.5f, 0.56f}, {0.38f, 0.25f}, 0.14f),
                                   Poly({{0.26f, 0.36f}, {0.42f, 0.36f}, {0.22f, 0.16f}}));
        Shape dots = Circle({0.33f, 0.56f}, 0.055f);
        dots = Union(dots, Union(Circle({0.5f, 0.56f}, 0.055f), Circle({0.67f, 0.56f}, 0.055f)));
        GlowIcon(c, Minus(bubble, dots));
    });
    // A drop of paint.
    RegisterArt(art::kPaint, 128, 128, [](ArtCanvas& c) {
        const Shape drop =
            Union(Circle({0.5f, 0.38f}, 0.25f), Poly({{0.5f, 0.9f}, {0.285f, 0.5f}, {0.715f, 0.5f}}));
        GlowIcon(c, Minus(drop, Circle({0.42f, 0.36f}, 0.07f)));
    });
    // A globe: a ring, the equator and a meridian.
    RegisterArt(art::kGlobe, 128, 128, [](ArtCanvas& c) {
        Shape globe = Ring({0.5f, 0.5f}, 0.34f, 0.04f);
        globe = Union(globe, EllipseRing({0.5f, 0.5f}, {0.15f, 0.34f}, 0.035f));
        globe = Union(globe, Bar({0.17f, 0.5f}, {0.83f, 0.5f}, 0.035f));
        GlowIcon(c, globe);
    });
    // The track of an on/off switch: a pill with a soft rim.
    RegisterArt(art::kSwitchTrack, 192, 96, [](ArtCanvas& c) {
        const Shape pill = Box({0.5f, 0.5f}, {0.46f, 0.4f}, 0.4f);
        c.Fill(pill, engine::Color{1, 1, 1, 0.35f});
        c.Stroke(pill, 0.025f, engine::Color{1, 1, 1, 1});
    });
}

}  // namespace

void RegisterMenuArt() {
    static const bool registered = [] {
        infinite::RegisterInfiniteArt();
        DrawArt();
        return true;
    }();
    (void)registered;
}

}  // namespace vantorra::content::menu
