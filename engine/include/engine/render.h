#pragma once
// Things drawn in the world: sprites, tilemap layers, trails, lines, world text and glow lights.
// (Particle systems: engine/particles.h; cameras and post-processing: engine/camera.h.)
//
// Every renderer is drawn by each camera whose culling mask holds its object's layer, in the order
// sortingLayer, then sortingOrder (both ascending), then farther z first, then the order in which
// the renderers were first enabled. Only enabled renderers on objects active in the hierarchy are
// drawn; templates never are. Colours multiply the picture (engine/art.h), whose pictures are
// white, so the colour is what one sees; alpha fades.
//
// Renderers keep no GPU resources: the render system owns those, keyed by the component, so a
// clone of a template never shares them.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/draw_sink.h"
#include "engine/font.h"
#include "engine/math.h"
#include "engine/sprite.h"

namespace engine {

namespace detail {
class DrawContext;
}

// An axis-aligned rectangle in world units.
struct Rect2D {
    Vector2 min, max;
    bool Overlaps(const Rect2D& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class Renderer : public Component {
   public:
    Renderer() = default;
    Renderer(const Renderer& other);

    int sortingLayer = 0;
    int sortingOrder = 0;
    BlendMode blend = BlendMode::Alpha;

    void OnEnable() override;
    void OnDisable() override;

    // Adds this renderer's geometry for one camera (called by the render system).
    virtual void Draw(detail::DrawContext& context) = 0;
    // Called once per frame before any camera draws (simulation of particles and trails).
    virtual void PrepareFrame() {}

    unsigned long long drawSequence() const { return sequence_; }

   private:
    unsigned long long sequence_ = 0;  // first enable order, for stable sorting
};

class SpriteRenderer : public Renderer {
    ENGINE_COMPONENT(SpriteRenderer)
   public:
    enum class DrawMode {
        Simple,  // the sprite at its size times the transform's scale
        Sliced,  // nine-sliced to `size` (borders of the picture keep their size)
        Tiled,   // the picture repeated over `size`
    };

    SpriteRef sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size{1, 1};  // Sliced and Tiled: the drawn size in local units

    // The drawn rectangle in world space (rotation included), or an empty one without a sprite.
    Rect2D bounds() const;
    void Draw(detail::DrawContext& context) override;
};

// Draws the Tilemap on the same object (engine/tilemap.h). Chunk meshes are rebuilt only for
// chunks whose version changed, and only chunks in a camera's view are drawn.
class TilemapRenderer : public Renderer {
    ENGINE_COMPONENT(TilemapRenderer)
   public:
    void Draw(detail::DrawContext& context) override;
};

// A ribbon along the path the object travelled during the last `time` seconds (scaled time).
// Setting `time` to 0 removes the ribbon at once; setting it back starts a fresh one.
class TrailRenderer : public Renderer {
    ENGINE_COMPONENT(TrailRenderer)
   public:
    TrailRenderer();
    TrailRenderer(const TrailRenderer& other);

    float time = 0.5f;
    float startWidth = 0.3f;  // at the object
    float endWidth = 0.0f;    // at the oldest point
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    std::string art = "line";

    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }

    void PrepareFrame() override;
    void Draw(detail::DrawContext& context) override;

   private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::vector<Point> points_;
};

// A polyline through `positions` (world space, or local with useWorldSpace false).
class LineRenderer : public Renderer {
    ENGINE_COMPONENT(LineRenderer)
   public:
    LineRenderer();

    std::vector<Vector3> positions{Vector3{0, 0, 0}, Vector3{1, 0, 0}};
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    std::string art = "line";

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;

    void Draw(detail::DrawContext& context) override;
};

// Text placed in the world (labels of editor markers, guide numbers).
class TextMesh : public Renderer {
    ENGINE_COMPONENT(TextMesh)
   public:
    std::string text;
    float fontSize = 1.0f;                         // em size in local units
    TextAnchor anchor = TextAnchor::MiddleCenter;  // which point of the text sits at the object
    Color color = Color::white();

    void Draw(detail::DrawContext& context) override;
};

// A soft round light: an additive glow of `outerRadius` world units.
class Light2D : public Renderer {
    ENGINE_COMPONENT(Light2D)
   public:
    Light2D();
    Color color = Color::white();
    float intensity = 1.0f;
    float outerRadius = 3.0f;

    void Draw(detail::DrawContext& context) override;
};

}  // namespace engine
