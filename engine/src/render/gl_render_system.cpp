// The OpenGL renderer: the atlas and font textures, the batched quads of each camera pass and of
// the UI, and the frame from the world image to the window.

#include "gl_render_system.h"

#include <cmath>
#include <string>

#include "../platform/platform.h"
#include "engine/camera.h"
#include "engine/font.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/tilemap.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace engine {
namespace detail {
namespace {

// Serves batched quads and tilemap chunks alike: Execute leaves u_model at identity and u_tint at
// white for the former and sets both from the command for the latter. The attribute locations must
// match BindVertexLayout.
const char* kSpriteVs = R"(layout(location = 0) in vec2 a_pos;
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

// Mode 0 samples the art; other modes read the font's red channel as a distance with the glyph
// edge at 0.5. fwidth gives the change of d per pixel, so the edge fades over about 1.5 pixels at
// whatever scale the text has. The floor of 0.0001 keeps the smoothstep edges apart where d is
// flat, since equal edges are undefined. Coverage scales all four channels, which keeps the colour
// premultiplied.
const char* kSpriteFs = R"(precision mediump float;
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

}  // namespace

// Needs a current GL context. On false the object may be half made, which the destructor copes
// with because ids that are still 0 are skipped.
bool GlRenderSystem::Init() {
    if (const std::string problem = platform::GlContextProblem(); !problem.empty()) {
        Log::Error("Renderer: " + problem);
        return false;
    }
    sprite_ = LinkProgram(kSpriteVs, kSpriteFs);
    const bool post = LinkPostProcessPrograms();
    if (!sprite_ || !post) return false;
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    // The vertex array object records this element buffer binding, so later code binds only vao_
    // to get the indices, and EnsureIndices uploads through it.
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

// Writes into the bound vertex array object, which must be vao_. Each attribute pointer captures
// the buffer bound at that moment, so moving to another buffer means setting all four again.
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
    // Not normalised, unlike the colour: a mode byte of 1 arrives as 1.0 and passes the shader's
    // 0.5 test, where normalising would make it 1/255 and select the art.
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, mode)));
}

// The pattern depends only on a quad's number, so the batch and the chunk meshes share these
// indices. Growing leaves vao_ bound.
void GlRenderSystem::EnsureIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    // At least doubles, so slow growth does not upload each time: with 4096 held, a request for
    // 5000 makes 8192.
    size_t n = std::max(quads, indexQuads_ * 2);
    std::vector<uint32_t> idx(n * 6);
    for (size_t q = 0; q < n; ++q) {
        auto b = static_cast<uint32_t>(q * 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2: quad 2 has vertices 8 to
        // 11 and indices 8, 9, 10, 10, 11, 8.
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

// Run at the start of a frame and again by Execute, and cheap when neither version has moved. It
// binds on the active texture unit, so Execute binds its own textures after calling it.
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
        // Chunk meshes hold texture coordinates of the former layout, and the new stamp makes
        // DrawTilemap rebuild them.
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
        // Rows have one byte per pixel, and the default alignment of 4 would expect padding after
        // a row whose width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.atlasPixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        fontVersion_ = font.atlasVersion();
    }
}

// Draws one pass into the framebuffer and viewport that the caller has set. Commands run in list
// order, because later quads blend over earlier ones and a Scissor command governs those after it.
void GlRenderSystem::Execute(const std::vector<Vertex>& vertices, const std::vector<DrawCommand>& commands,
                             const Matrix4x4& viewProj) {
    UploadTextures();  // glyphs met while building this pass
    glUseProgram(sprite_);
    // GL_TRUE transposes on upload: the matrices are stored row by row and GLSL reads columns.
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
    // Colours are premultiplied, so half-transparent red is (0.5, 0, 0, 0.5). A source with alpha
    // 0 just adds to the destination, so additive and normal quads can share a draw call.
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
                // The tint is premultiplied to match the blending: white at alpha 0.5 becomes 0.5
                // in all four channels.
                glUniform4f(tintLoc, c.tint.r * a, c.tint.g * a, c.tint.b * a, a);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh->quads * 6), GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
                stats_.quads += static_cast<int>(mesh->quads);
                // Later Quads commands read the batch again, so the layout, the model and the tint
                // all have to go back.
                BindVertexLayout(vbo_);
                glUniformMatrix4fv(modelLoc, 1, GL_TRUE, &identity.m[0][0]);
                glUniform4f(tintLoc, 1, 1, 1, 1);
                break;
            }
            case DrawCommand::Kind::Scissor:
                if (c.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    // Rounds outwards so that partly covered pixels stay visible: 10.4 to 20.2
                    // becomes 10 to 21, 11 pixels wide.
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
    // The scissor also limits glClear and glBlitFramebuffer, so a clip left on would cut into
    // later steps.
    glDisable(GL_SCISSOR_TEST);
}

// Draws the cameras one after another into scene_, each with its own batch and Execute call. One
// camera with post-processing on sets wantsPost for the whole image.
void GlRenderSystem::DrawWorld(int width, int height, bool& wantsPost) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    wantsPost = false;
    // Camera rectangles are in Screen pixels, and scene_ may differ in size: with a Screen 1920
    // wide and a scene 960 wide, sx is 0.5 and an origin at 960 lands on 480.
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
            // glClear ignores the viewport, so the scissor keeps it from wiping what other cameras
            // drew.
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
        for (Renderer* r : SortedRenderersFor(*cam))
            World::Guard(std::string("drawing ") + r->TypeName() + " on '" + r->name() + "'",
                         [&] { r->Draw(ctx); });
        Execute(vertices_, commands_, cam->viewProjection());
    }
}

// The order matters: textures before anything looks up the atlas, PrepareFrame before the cameras
// so that they see the same simulated state, then the world, post-processing and the UI, and last
// the copy to the window.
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
    std::vector<Renderer*> live = RenderRegistry::Of().renderers();
    for (Renderer* r : live)
        if (r->isActiveAndEnabled())
            World::Guard(std::string("preparing ") + r->TypeName(), [&] { r->PrepareFrame(); });

    bool wantsPost = false;
    DrawWorld(sceneW, sceneH, wantsPost);
    // Called even when no camera wants effects. Render draws the UI over output_ without clearing
    // it, so the world image has to be there by then.
    PostProcess(sceneW, sceneH, outW, outH, wantsPost);

    // The UI over the world, in window pixels.
    vertices_.clear();
    commands_.clear();
    DrawContext ui(atlas_, vertices_, commands_);
    ui.view = {{0, 0}, {static_cast<float>(outW), static_cast<float>(outH)}};
    World::Guard("drawing the UI", [&] { DrawCanvases(ui); });
    Matrix4x4 pixels = Matrix4x4::identity();
    // Maps window pixels to clip space with the origin at the bottom left: on a width of 800, x =
    // 200 gives 200 * 2 / 800 - 1 = -0.5.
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
    // Runs after the last Execute, since draw commands point at chunk meshes that this may free.
    SweepTilemaps();
}

// Reads output_ and not the window, with four bytes a pixel and the bottom row first. Before the
// first Render it gives an empty vector and a size of 0 by 0.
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

}  // namespace detail

// Returns null when Init fails; the half-made system is destroyed on the way out.
std::unique_ptr<RenderSystem> CreateGlRenderSystem() {
    auto system = std::make_unique<detail::GlRenderSystem>();
    if (!system->Init()) return nullptr;
    return system;
}

}  // namespace engine
