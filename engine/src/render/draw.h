#pragma once
// Internals shared by the renderers' geometry code and the render systems: the vertex format,
// the art atlas, the per-camera draw context and the registry of enabled renderers.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/art.h"
#include "engine/camera.h"
#include "engine/draw_sink.h"
#include "engine/render.h"
#include "engine/tilemap.h"
#include "engine/world.h"

namespace engine::detail {

// One vertex of a quad. Colours are premultiplied; additive quads carry alpha 0.
struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
    uint8_t mode;  // kModeArt or kModeText
    uint8_t pad[3];
};
static_assert(sizeof(Vertex) == 24);
inline constexpr uint8_t kModeArt = 0;
inline constexpr uint8_t kModeText = 1;

void PackColor(Vertex& v, Color c, BlendMode blend);

// All pictures packed into one premultiplied RGBA8 image (rows bottom-up), with a few pixels of
// edge extrusion around each so filtering and mipmaps do not bleed.
class ArtAtlas {
   public:
    static constexpr int kPadding = 4;
    void Build(ArtCatalogue& catalogue);
    bool built() const { return width_ > 0; }
    const AtlasRegion& Region(const std::string& key) const;
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    unsigned catalogueVersion() const { return catalogueVersion_; }

   private:
    std::unordered_map<std::string, AtlasRegion> regions_;
    AtlasRegion fallback_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    unsigned catalogueVersion_ = 0;
};

// A draw command of one camera pass, in order.
struct DrawCommand {
    enum class Kind { Quads, TilemapChunk, Scissor };
    Kind kind = Kind::Quads;
    size_t firstQuad = 0;
    size_t quadCount = 0;
    // TilemapChunk
    const void* chunkMesh = nullptr;  // owned by the render system
    Matrix4x4 model = Matrix4x4::identity();
    Color tint = Color::white();
    // Scissor: clip what follows to this rectangle of the target (pixels), or stop clipping.
    bool clip = false;
    float clipMin[2] = {0, 0}, clipMax[2] = {0, 0};
};

// Geometry sink of one camera pass (world) or of the UI: fills the vertex and command lists that
// the render system draws. The DrawSink operations are final, so the renderers' calls through a
// DrawContext are direct.
class DrawContext : public DrawSink {
   public:
    DrawContext(const ArtAtlas& atlas, std::vector<Vertex>& vertices, std::vector<DrawCommand>& commands)
        : atlas_(atlas), vertices_(vertices), commands_(commands) {}

    const Camera* camera = nullptr;
    Rect2D view{{-1e30f, -1e30f}, {1e30f, 1e30f}};  // what the pass shows, for culling

    const AtlasRegion& Region(const std::string& art) const final { return atlas_.Region(art); }
    void Quad(const Vector2 p[4], const Vector2 uv[4], Color color, BlendMode blend) final {
        Quad(p, uv, color, blend, kModeArt);
    }
    void Quad(const Matrix4x4& m, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
              BlendMode blend) final {
        Quad(m, min, max, uvMin, uvMax, color, blend, kModeArt);
    }
    // The same quads sampling the art (kModeArt) or the font atlas (kModeText).
    void Quad(const Vector2 p[4], const Vector2 uv[4], Color color, BlendMode blend, uint8_t mode);
    void Quad(const Matrix4x4& m, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
              BlendMode blend, uint8_t mode);
    void Sliced(const Matrix4x4& m, Vector2 min, Vector2 max, const AtlasRegion& region, float unitsPerPixel,
                Color color, BlendMode blend) final;
    // A ribbon through `points` with per-point widths and colours.
    void Strip(const std::vector<Vector3>& points, const std::vector<float>& widths,
               const std::vector<Color>& colors, const AtlasRegion& region, BlendMode blend,
               bool loop = false);
    void Text(const Matrix4x4& m, const TextLayout& layout, Vector2 offset, Color color,
              BlendMode blend = BlendMode::Alpha) final;
    void SetClip(bool clip, Vector2 min = {}, Vector2 max = {}) final;

    // Tilemap layers (the GL system draws cached chunk meshes; the default draws nothing).
    virtual void Tilemap(const TilemapRenderer&, const engine::Tilemap&) {}

    size_t quadCount() const { return vertices_.size() / 4; }
    std::vector<DrawCommand>& commands() { return commands_; }

   protected:
    void Extend();  // opens or grows the last Quads command
    const ArtAtlas& atlas_;
    std::vector<Vertex>& vertices_;
    std::vector<DrawCommand>& commands_;
};

// Builds the mesh of one tilemap chunk in the tilemap's local space: four vertices per cell.
void BuildChunkMesh(const engine::Tilemap& tilemap, const engine::Tilemap::Chunk& chunk,
                    const ArtAtlas& atlas, std::vector<Vertex>& out);

// Renderers enabled on active objects, and the live virtual cameras, of one World.
class RenderRegistry : public EngineSystem {
   public:
    static RenderRegistry& Of();  // of the running World
    void Add(Renderer* r);
    void Remove(Renderer* r);
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    unsigned long long NextSequence() { return ++sequence_; }

    std::vector<VirtualCamera*> virtualCameras;
    std::vector<Camera*> cameras;  // enabled, in enable order

   private:
    std::vector<Renderer*> renderers_;
    unsigned long long sequence_ = 0;
};

// The renderers that a camera draws, in draw order.
std::vector<Renderer*> SortedRenderersFor(const Camera& camera);

}  // namespace engine::detail
