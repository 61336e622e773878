#pragma once
// The OpenGL renderer's parts, shared by its source files: the renderer itself (gl_render_system.cpp),
// its tilemap chunk meshes (gl_tilemaps.cpp), post-processing (gl_post_process.cpp) and the GL
// objects (gl_resources.cpp). Uses only what OpenGL ES 3.0 also offers: VAOs, uint indices, RGBA8 /
// R8 textures, framebuffer objects, glBlitFramebuffer, GLSL 330 shaders without desktop-only
// features.

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "../platform/gl.h"
#include "draw.h"
#include "engine/render_system.h"

namespace engine::detail {

// A program of the two shader sources; 0 (logged) when a stage does not compile or the program
// does not link.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource);

// A colour texture with its framebuffer.
struct ColorTarget {
    GLuint texture = 0, fbo = 0;
    int width = 0, height = 0;

    // (Re)makes both at `w` x `h` pixels (at least 1 x 1) unless they already have that size.
    void Ensure(int w, int h);
    void Release();
};

struct ChunkMesh {
    GLuint vbo = 0;
    uint64_t version = 0;
    size_t quads = 0;
    Vector2 min, max;  // of the vertices, tilemap-local
    bool seen = false;
};

struct TilemapCache {
    uint64_t tilemapVersion = ~0ull;
    unsigned atlasStamp = 0;
    std::map<std::tuple<int, int, int>, ChunkMesh> chunks;
    long long lastFrame = 0;
};

class GlRenderSystem;

// The world pass context: draws tilemaps from cached chunk meshes.
class GlDrawContext final : public DrawContext {
   public:
    GlDrawContext(GlRenderSystem& system, const ArtAtlas& atlas, std::vector<Vertex>& v,
                  std::vector<DrawCommand>& c)
        : DrawContext(atlas, v, c), system_(system) {}
    void Tilemap(const TilemapRenderer& renderer, const engine::Tilemap& tilemap) override;

   private:
    GlRenderSystem& system_;
};

// The real RenderSystem (see engine/render_system.h); CreateGlRenderSystem makes it.
class GlRenderSystem final : public RenderSystem {
   public:
    bool Init();
    ~GlRenderSystem() override;
    bool isNull() const override { return false; }
    void Render() override;
    std::vector<uint8_t> ReadPixels(int& width, int& height) override;

    void DrawTilemap(DrawContext& ctx, const TilemapRenderer& renderer, const engine::Tilemap& tilemap);

   private:
    void UploadTextures();
    void EnsureIndices(size_t quads);
    void BindVertexLayout(GLuint vbo);
    void Execute(const std::vector<Vertex>& vertices, const std::vector<DrawCommand>& commands,
                 const Matrix4x4& viewProj);
    void DrawWorld(int width, int height, bool& wantsPost);
    // Links the programs of the full-screen passes; false (logged) when one fails.
    bool LinkPostProcessPrograms();
    void PostProcess(int sceneW, int sceneH, int outW, int outH, bool apply);
    void SweepTilemaps();

    GLuint sprite_ = 0, prefilter_ = 0, down_ = 0, up_ = 0, composite_ = 0;
    GLuint vao_ = 0, emptyVao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexQuads_ = 0;
    GLuint artTexture_ = 0, fontTexture_ = 0;
    unsigned fontVersion_ = 0;
    unsigned atlasStamp_ = 0;  // raised on each atlas upload
    ArtAtlas atlas_;
    ColorTarget scene_, output_;
    std::vector<ColorTarget> bloom_;
    ColorTarget black_;
    std::vector<Vertex> vertices_;
    std::vector<DrawCommand> commands_;
    std::unordered_map<uint64_t, TilemapCache> tilemaps_;
    bool rendered_ = false;
};

}  // namespace engine::detail
