// The OpenGL renderer. Uses only what OpenGL ES 3.0 also offers: VAOs, uint indices, RGBA8 / R8
// textures, framebuffer objects, glBlitFramebuffer, GLSL 330 shaders without desktop-only features.

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "draw.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render_system.h"
#include "engine/tilemap.h"
#include "engine/time.h"

namespace engine {
namespace {

using detail::DrawCommand;
using detail::DrawContext;
using detail::Vertex;

const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in float a_mode;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform vec4 u_tint;
out vec2 v_uv;
out vec4 v_color;
flat out float v_mode;
void main() {
    gl_Position = u_viewProj * (u_model * vec4(a_pos, 0.0, 1.0));
    v_uv = a_uv;
    v_color = a_color * u_tint;
    v_mode = a_mode;
}
)";

const char* kSpriteFs = R"(#version 330 core
precision mediump float;
uniform sampler2D u_art;
uniform sampler2D u_font;
in vec2 v_uv;
in vec4 v_color;
flat in float v_mode;
out vec4 o_color;
void main() {
    if (v_mode < 0.5) {
        o_color = texture(u_art, v_uv) * v_color;
    } else {
        float d = texture(u_font, v_uv).r;
        float w = max(fwidth(d) * 0.75, 0.0001);
        o_color = v_color * smoothstep(0.5 - w, 0.5 + w, d);
    }
}
)";

// Full-screen passes draw one triangle from gl_VertexID.
const char* kFullscreenVs = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Bright parts, downsampled 2x with a 4-tap box filter.
const char* kPrefilterFs = R"(#version 330 core
precision mediump float;
uniform sampler2D u_src;
uniform vec2 u_texel;
uniform float u_threshold;
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec3 c = texture(u_src, v_uv + u_texel * vec2(-0.5, -0.5)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(0.5, -0.5)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(-0.5, 0.5)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(0.5, 0.5)).rgb;
    c *= 0.25;
    // The image is 8-bit: full brightness is 1, so the parts between (threshold - knee) and 1
    // pass with a smooth ramp, and the brightest pass whole.
    float brightness = max(c.r, max(c.g, c.b));
    float start = max(u_threshold - 0.1, 0.0);
    float x = clamp((brightness - start) / max(1.0 - start, 0.0001), 0.0, 1.0);
    o_color = vec4(c * (x * x), 1.0);
}
)";

// Dual-filter blur: a 5-tap downsample and an 8-tap tent upsample.
const char* kDownFs = R"(#version 330 core
precision mediump float;
uniform sampler2D u_src;
uniform vec2 u_texel;
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec3 c = texture(u_src, v_uv).rgb * 4.0;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb;
    o_color = vec4(c * 0.125, 1.0);
}
)";

const char* kUpFs = R"(#version 330 core
precision mediump float;
uniform sampler2D u_src;
uniform vec2 u_texel;
uniform float u_weight;
in vec2 v_uv;
out vec4 o_color;
void main() {
    vec3 c = texture(u_src, v_uv + u_texel * vec2(-2.0, 0.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(2.0, 0.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(0.0, -2.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(0.0, 2.0)).rgb;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)).rgb * 2.0;
    c += texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)).rgb * 2.0;
    o_color = vec4(c / 12.0 * u_weight, 1.0);
}
)";

// The world image onto the window: bloom added, chromatic aberration toward the edges.
const char* kCompositeFs = R"(#version 330 core
precision mediump float;
uniform sampler2D u_scene;
uniform sampler2D u_bloom;
uniform vec3 u_bloomColor;
uniform float u_aberration;
in vec2 v_uv;
out vec4 o_color;
vec3 At(vec2 uv) {
    return texture(u_scene, uv).rgb + texture(u_bloom, uv).rgb * u_bloomColor;
}
void main() {
    vec2 shift = (v_uv - 0.5) * u_aberration * 0.03;
    vec3 c;
    if (u_aberration > 0.0) {
        c = vec3(At(v_uv - shift).r, At(v_uv).g, At(v_uv + shift).b);
    } else {
        c = At(v_uv);
    }
    o_color = vec4(c, 1.0);
}
)";

GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: shader does not compile: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        // glDeleteShader ignores 0, so whichever of the two compiled is freed.
        glDeleteShader(v);
        glDeleteShader(f);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: shader program does not link: ") + log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A colour texture with its framebuffer.
struct Target {
    GLuint texture = 0, fbo = 0;
    int width = 0, height = 0;

    void Ensure(int w, int h) {
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (texture && w == width && h == height) return;
        Release();
        width = w;
        height = h;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (texture) glDeleteTextures(1, &texture);
        fbo = texture = 0;
        width = height = 0;
    }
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
    GlDrawContext(GlRenderSystem& system, const detail::ArtAtlas& atlas, std::vector<Vertex>& v,
                  std::vector<DrawCommand>& c)
        : DrawContext(atlas, v, c), system_(system) {}
    void Tilemap(const TilemapRenderer& renderer, const engine::Tilemap& tilemap) override;

   private:
    GlRenderSystem& system_;
};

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
    void PostProcess(int sceneW, int sceneH, int outW, int outH, bool apply);
    void SweepTilemaps();

    GLuint sprite_ = 0, prefilter_ = 0, down_ = 0, up_ = 0, composite_ = 0;
    GLuint vao_ = 0, emptyVao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexQuads_ = 0;
    GLuint artTexture_ = 0, fontTexture_ = 0;
    unsigned fontVersion_ = 0;
    unsigned atlasStamp_ = 0;  // raised on each atlas upload
    detail::ArtAtlas atlas_;
    Target scene_, output_;
    std::vector<Target> bloom_;
    Target black_;
    std::vector<Vertex> vertices_;
    std::vector<DrawCommand> commands_;
    std::unordered_map<uint64_t, TilemapCache> tilemaps_;
    bool rendered_ = false;
};

void GlDrawContext::Tilemap(const TilemapRenderer& renderer, const engine::Tilemap& tilemap) {
    system_.DrawTilemap(*this, renderer, tilemap);
}

bool GlRenderSystem::Init() {
    if (epoxy_gl_version() < 33 && !(epoxy_is_desktop_gl() == 0 && epoxy_gl_version() >= 30)) {
        Log::Error("Renderer: OpenGL 3.3 (or ES 3.0) is needed; this context has " +
                   std::to_string(epoxy_gl_version()));
        return false;
    }
    sprite_ = Link(kSpriteVs, kSpriteFs);
    prefilter_ = Link(kFullscreenVs, kPrefilterFs);
    down_ = Link(kFullscreenVs, kDownFs);
    up_ = Link(kFullscreenVs, kUpFs);
    composite_ = Link(kFullscreenVs, kCompositeFs);
    if (!sprite_ || !prefilter_ || !down_ || !up_ || !composite_) return false;
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    BindVertexLayout(vbo_);
    EnsureIndices(4096);
    black_.Ensure(1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, black_.fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

GlRenderSystem::~GlRenderSystem() {
    for (auto& [id, cache] : tilemaps_)
        for (auto& [key, mesh] : cache.chunks) glDeleteBuffers(1, &mesh.vbo);
    scene_.Release();
    output_.Release();
    black_.Release();
    for (auto& t : bloom_) t.Release();
    for (GLuint p : {sprite_, prefilter_, down_, up_, composite_})
        if (p) glDeleteProgram(p);
    if (artTexture_) glDeleteTextures(1, &artTexture_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

void GlRenderSystem::BindVertexLayout(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, mode)));
}

void GlRenderSystem::EnsureIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    size_t n = std::max(quads, indexQuads_ * 2);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
        auto b = static_cast<uint32_t>(q * 4);
        uint32_t* p = &idx[q * 6];
        p[0] = b;
        p[1] = b + 1;
        p[2] = b + 2;
        p[3] = b + 2;
        p[4] = b + 3;
        p[5] = b;
    }
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = n;
}

void GlRenderSystem::UploadTextures() {
    ArtCatalogue& catalogue = ArtCatalogue::Instance();
    if (!atlas_.built() || atlas_.catalogueVersion() != catalogue.version()) {
        atlas_.Build(catalogue);
        if (!artTexture_) glGenTextures(1, &artTexture_);
        glBindTexture(GL_TEXTURE_2D, artTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas_.width(), atlas_.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, atlas_.pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);  // the padding holds up to here
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++atlasStamp_;
    }
    Font& font = Font::Default();
    if (!fontTexture_ || fontVersion_ != font.atlasVersion()) {
        if (!fontTexture_) {
            glGenTextures(1, &fontTexture_);
            glBindTexture(GL_TEXTURE_2D, fontTexture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glBindTexture(GL_TEXTURE_2D, fontTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.atlasPixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        fontVersion_ = font.atlasVersion();
    }
}

void GlRenderSystem::DrawTilemap(DrawContext& ctx, const TilemapRenderer& renderer,
                                 const engine::Tilemap& tilemap) {
    TilemapCache& cache = tilemaps_[renderer.GetInstanceId().key()];
    cache.lastFrame = Time::frameCount;
    if (cache.tilemapVersion != tilemap.version() || cache.atlasStamp != atlasStamp_) {
        const bool rebuildAll = cache.atlasStamp != atlasStamp_;
        for (auto& [key, mesh] : cache.chunks) mesh.seen = false;
        std::vector<Vertex> verts;
        tilemap.ForEachChunk([&](const engine::Tilemap::Chunk& chunk) {
            ChunkMesh& mesh = cache.chunks[{chunk.origin.x, chunk.origin.y, chunk.origin.z}];
            mesh.seen = true;
            if (mesh.vbo && mesh.version == chunk.version && !rebuildAll) return;
            detail::BuildChunkMesh(tilemap, chunk, atlas_, verts);
            if (!mesh.vbo) glGenBuffers(1, &mesh.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)),
                         verts.data(), GL_STATIC_DRAW);
            mesh.version = chunk.version;
            mesh.quads = verts.size() / 4;
            mesh.min = {1e30f, 1e30f};
            mesh.max = {-1e30f, -1e30f};
            for (const Vertex& v : verts) {
                mesh.min = {std::min(mesh.min.x, v.x), std::min(mesh.min.y, v.y)};
                mesh.max = {std::max(mesh.max.x, v.x), std::max(mesh.max.y, v.y)};
            }
            ++stats_.chunksRebuilt;
        });
        for (auto it = cache.chunks.begin(); it != cache.chunks.end();) {
            if (!it->second.seen) {
                glDeleteBuffers(1, &it->second.vbo);
                it = cache.chunks.erase(it);
            } else {
                ++it;
            }
        }
        cache.tilemapVersion = tilemap.version();
        cache.atlasStamp = atlasStamp_;
    }
    const Matrix4x4& model = tilemap.transform()->localToWorldMatrix();
    for (auto& [key, mesh] : cache.chunks) {
        if (mesh.quads == 0) continue;
        Rect2D world{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        for (Vector2 c :
             {mesh.min, Vector2{mesh.max.x, mesh.min.y}, mesh.max, Vector2{mesh.min.x, mesh.max.y}}) {
            Vector2 p = model.MultiplyPoint({c.x, c.y, 0}).xy();
            world.min = {std::min(world.min.x, p.x), std::min(world.min.y, p.y)};
            world.max = {std::max(world.max.x, p.x), std::max(world.max.y, p.y)};
        }
        if (!world.Overlaps(ctx.view)) continue;
        DrawCommand c;
        c.kind = DrawCommand::Kind::TilemapChunk;
        c.chunkMesh = &mesh;
        c.model = model;
        c.tint = tilemap.color;
        ctx.commands().push_back(c);
        ++stats_.chunksDrawn;
    }
}

void GlRenderSystem::SweepTilemaps() {
    // Drop the meshes of tilemap renderers that were not drawn for a while (destroyed or hidden).
    for (auto it = tilemaps_.begin(); it != tilemaps_.end();) {
        if (Time::frameCount - it->second.lastFrame > 120) {
            for (auto& [key, mesh] : it->second.chunks) glDeleteBuffers(1, &mesh.vbo);
            it = tilemaps_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderSystem::Execute(const std::vector<Vertex>& vertices, const std::vector<DrawCommand>& commands,
                             const Matrix4x4& viewProj) {
    UploadTextures();  // glyphs met while building this pass
    glUseProgram(sprite_);
    glUniformMatrix4fv(glGetUniformLocation(sprite_, "u_viewProj"), 1, GL_TRUE, &viewProj.m[0][0]);
    const GLint modelLoc = glGetUniformLocation(sprite_, "u_model");
    const GLint tintLoc = glGetUniformLocation(sprite_, "u_tint");
    const Matrix4x4 identity = Matrix4x4::identity();
    glUniformMatrix4fv(modelLoc, 1, GL_TRUE, &identity.m[0][0]);
    glUniform4f(tintLoc, 1, 1, 1, 1);
    glUniform1i(glGetUniformLocation(sprite_, "u_art"), 0);
    glUniform1i(glGetUniformLocation(sprite_, "u_font"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, artTexture_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    EnsureIndices(vertices.size() / 4);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    stats_.quads += static_cast<int>(vertices.size() / 4);
    for (const DrawCommand& c : commands) {
        switch (c.kind) {
            case DrawCommand::Kind::Quads:
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.quadCount * 6), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(c.firstQuad * 6 * sizeof(uint32_t)));
                ++stats_.drawCalls;
                break;
            case DrawCommand::Kind::TilemapChunk: {
                const auto* mesh = static_cast<const ChunkMesh*>(c.chunkMesh);
                EnsureIndices(mesh->quads);
                BindVertexLayout(mesh->vbo);
                glUniformMatrix4fv(modelLoc, 1, GL_TRUE, &c.model.m[0][0]);
                float a = mathf::Clamp01(c.tint.a);
                glUniform4f(tintLoc, c.tint.r * a, c.tint.g * a, c.tint.b * a, a);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->quads * 6), GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
                stats_.quads += static_cast<int>(mesh->quads);
                BindVertexLayout(vbo_);
                glUniformMatrix4fv(modelLoc, 1, GL_TRUE, &identity.m[0][0]);
                glUniform4f(tintLoc, 1, 1, 1, 1);
                break;
            }
            case DrawCommand::Kind::Scissor:
                if (c.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    int x0 = static_cast<int>(std::floor(c.clipMin[0])),
                        y0 = static_cast<int>(std::floor(c.clipMin[1]));
                    int x1 = static_cast<int>(std::ceil(c.clipMax[0])),
                        y1 = static_cast<int>(std::ceil(c.clipMax[1]));
                    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                break;
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderSystem::DrawWorld(int width, int height, bool& wantsPost) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    wantsPost = false;
    const float sx = static_cast<float>(width) / static_cast<float>(std::max(Screen::width, 1));
    const float sy = static_cast<float>(height) / static_cast<float>(std::max(Screen::height, 1));
    for (Camera* cam : Camera::allCameras()) {
        ++stats_.cameras;
        wantsPost = wantsPost || cam->renderPostProcessing;
        Vector2 o = cam->pixelOrigin();
        int vx = static_cast<int>(std::lround(o.x * sx)), vy = static_cast<int>(std::lround(o.y * sy));
        int vw = static_cast<int>(std::lround(cam->pixelWidth() * sx)),
            vh = static_cast<int>(std::lround(cam->pixelHeight() * sy));
        if (vw <= 0 || vh <= 0) continue;
        glViewport(vx, vy, vw, vh);
        if (cam->clearFlags == Camera::ClearFlags::SolidColor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
            Color b = cam->backgroundColor;
            glClearColor(b.r, b.g, b.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        vertices_.clear();
        commands_.clear();
        GlDrawContext ctx(*this, atlas_, vertices_, commands_);
        ctx.camera = cam;
        Camera::ViewBounds vb = cam->viewBounds();
        ctx.view = {vb.min, vb.max};
        for (Renderer* r : detail::SortedRenderersFor(*cam))
            World::Guard(std::string("drawing ") + r->TypeName() + " on '" + r->name() + "'",
                         [&] { r->Draw(ctx); });
        Execute(vertices_, commands_, cam->viewProjection());
    }
}

void GlRenderSystem::PostProcess(int sceneW, int sceneH, int outW, int outH, bool apply) {
    PostProcessVolume* volume = apply ? PostProcessVolume::Active() : nullptr;
    const bool bloomOn = volume && volume->bloom.active && volume->bloom.intensity > 0.0f;
    const float aberration = volume && volume->chromaticAberration.active
                                 ? mathf::Clamp01(volume->chromaticAberration.intensity)
                                 : 0.0f;
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    GLuint bloomTexture = black_.texture;
    if (bloomOn) {
        int levels = 0;
        int w = sceneW / 2, h = sceneH / 2;
        while (levels < 6 && w >= 4 && h >= 4) {
            if (static_cast<int>(bloom_.size()) <= levels) bloom_.emplace_back();
            bloom_[static_cast<size_t>(levels)].Ensure(w, h);
            ++levels;
            w /= 2;
            h /= 2;
        }
        if (levels > 0) {
            auto pass = [&](GLuint program, const Target& dst, GLuint src, int srcW, int srcH) {
                glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
                glViewport(0, 0, dst.width, dst.height);
                glUseProgram(program);
                glUniform1i(glGetUniformLocation(program, "u_src"), 0);
                glUniform2f(glGetUniformLocation(program, "u_texel"), 1.0f / static_cast<float>(srcW),
                            1.0f / static_cast<float>(srcH));
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, src);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                ++stats_.drawCalls;
            };
            glUseProgram(prefilter_);
            glUniform1f(glGetUniformLocation(prefilter_, "u_threshold"), volume->bloom.threshold);
            pass(prefilter_, bloom_[0], scene_.texture, sceneW, sceneH);
            for (int i = 1; i < levels; ++i) {
                const Target& src = bloom_[static_cast<size_t>(i - 1)];
                pass(down_, bloom_[static_cast<size_t>(i)], src.texture, src.width, src.height);
            }
            // Back up the chain, each level adding the blurred smaller one.
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            glUseProgram(up_);
            glUniform1f(glGetUniformLocation(up_, "u_weight"),
                        0.35f + 0.65f * mathf::Clamp01(volume->bloom.scatter));
            for (int i = levels - 1; i >= 1; --i) {
                const Target& src = bloom_[static_cast<size_t>(i)];
                pass(up_, bloom_[static_cast<size_t>(i - 1)], src.texture, src.width, src.height);
            }
            glDisable(GL_BLEND);
            bloomTexture = bloom_[0].texture;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, output_.fbo);
    glViewport(0, 0, outW, outH);
    glUseProgram(composite_);
    glUniform1i(glGetUniformLocation(composite_, "u_scene"), 0);
    glUniform1i(glGetUniformLocation(composite_, "u_bloom"), 1);
    Color tint = bloomOn ? volume->bloom.tint : Color::black();
    float k = bloomOn ? volume->bloom.intensity : 0.0f;
    glUniform3f(glGetUniformLocation(composite_, "u_bloomColor"), tint.r * k, tint.g * k, tint.b * k);
    glUniform1f(glGetUniformLocation(composite_, "u_aberration"), aberration);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void GlRenderSystem::Render() {
    stats_ = {};
    const int outW = std::max(Screen::width, 1), outH = std::max(Screen::height, 1);
    const float scale = RenderSettings::ClampedRenderScale();
    const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(outW) * scale)));
    const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(outH) * scale)));
    UploadTextures();
    scene_.Ensure(sceneW, sceneH);
    output_.Ensure(outW, outH);

    // Simulation of particles and trails, once per frame.
    std::vector<Renderer*> live = detail::RenderRegistry::Of().renderers();
    for (Renderer* r : live)
        if (r->isActiveAndEnabled())
            World::Guard(std::string("preparing ") + r->TypeName(), [&] { r->PrepareFrame(); });

    bool wantsPost = false;
    DrawWorld(sceneW, sceneH, wantsPost);
    PostProcess(sceneW, sceneH, outW, outH, wantsPost);

    // The UI over the world, in window pixels.
    vertices_.clear();
    commands_.clear();
    DrawContext ui(atlas_, vertices_, commands_);
    ui.view = {{0, 0}, {static_cast<float>(outW), static_cast<float>(outH)}};
    World::Guard("drawing the UI", [&] { detail::DrawCanvases(ui); });
    Matrix4x4 pixels = Matrix4x4::identity();
    pixels(0, 0) = 2.0f / static_cast<float>(outW);
    pixels(0, 3) = -1.0f;
    pixels(1, 1) = 2.0f / static_cast<float>(outH);
    pixels(1, 3) = -1.0f;
    pixels(2, 2) = 0.0f;
    glBindFramebuffer(GL_FRAMEBUFFER, output_.fbo);
    glViewport(0, 0, outW, outH);
    Execute(vertices_, commands_, pixels);

    // Onto the window (when it has a default framebuffer of the same size).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, output_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, outW, outH, 0, 0, outW, outH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rendered_ = true;
    SweepTilemaps();
}

std::vector<uint8_t> GlRenderSystem::ReadPixels(int& width, int& height) {
    if (!rendered_) {
        width = height = 0;
        return {};
    }
    width = output_.width;
    height = output_.height;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, output_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

}  // namespace

std::unique_ptr<RenderSystem> CreateGlRenderSystem() {
    auto system = std::make_unique<GlRenderSystem>();
    if (!system->Init()) return nullptr;
    return system;
}

}  // namespace engine
