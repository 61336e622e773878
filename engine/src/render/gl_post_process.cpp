// Post-processing of the world image: bloom (a dual-filter blur of the bright parts) and
// chromatic aberration, composited onto the window-sized output image.

#include "engine/camera.h"
#include "gl_render_system.h"

namespace engine::detail {
namespace {

// Full-screen passes draw one triangle from gl_VertexID.
const char* kFullscreenVs = R"(out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Bright parts, downsampled 2x with a 4-tap box filter.
const char* kPrefilterFs = R"(precision mediump float;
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
const char* kDownFs = R"(precision mediump float;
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

// The tap weights add up to 4 * 1 + 4 * 2 = 12, so dividing by 12 keeps a flat area's brightness
// and u_weight alone scales the result. Offsets are in texels of the smaller source image.
const char* kUpFs = R"(precision mediump float;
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
const char* kCompositeFs = R"(precision mediump float;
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

}  // namespace

// All four programs are linked before the check, and a single failure makes the result false.
bool GlRenderSystem::LinkPostProcessPrograms() {
    prefilter_ = LinkProgram(kFullscreenVs, kPrefilterFs);
    down_ = LinkProgram(kFullscreenVs, kDownFs);
    up_ = LinkProgram(kFullscreenVs, kUpFs);
    composite_ = LinkProgram(kFullscreenVs, kCompositeFs);
    return prefilter_ && down_ && up_ && composite_;
}

// Composites scene_ onto output_ in every case; with apply false, or without an active volume, it
// is a plain copy scaled to the output size. On return, blending is off, output_ is bound and
// texture unit 0 is active.
void GlRenderSystem::PostProcess(int sceneW, int sceneH, int outW, int outH, bool apply) {
    PostProcessVolume* volume = apply ? PostProcessVolume::Active() : nullptr;
    const bool bloomOn = volume && volume->bloom.active && volume->bloom.intensity > 0.0f;
    const float aberration = volume && volume->chromaticAberration.active
                                 ? mathf::Clamp01(volume->chromaticAberration.intensity)
                                 : 0.0f;
    // The downsample and composite passes must replace their target's contents, not mix with them.
    glDisable(GL_BLEND);
    // The vertex shader derives its positions from gl_VertexID, so no attributes are needed, but a
    // core profile still requires a bound vertex array.
    glBindVertexArray(emptyVao_);
    // Sampling black adds nothing, so one composite program serves with and without bloom.
    GLuint bloomTexture = black_.texture;
    if (bloomOn) {
        int levels = 0;
        int w = sceneW / 2, h = sceneH / 2;
        // Each level halves the one before, rounding down. A 1920x1080 scene gives 960x540,
        // 480x270, 240x135, 120x67, 60x33 and 30x16, and stops at six. A scene under 8 pixels on
        // either side gets no levels and keeps the black texture.
        while (levels < 6 && w >= 4 && h >= 4) {
            // The vector only grows here, so targets are kept between calls; entries beyond levels
            // are simply not used this time.
            if (static_cast<int>(bloom_.size()) <= levels) bloom_.emplace_back();
            bloom_[static_cast<size_t>(levels)].Ensure(w, h);
            ++levels;
            w /= 2;
            h /= 2;
        }
        if (levels > 0) {
            // Draws one full-screen triangle from src into dst. The texel size comes from the
            // source, since the shaders step between source pixels. src and dst must be different
            // textures, because reading the one being drawn to is undefined.
            auto pass = [&](GLuint program, const ColorTarget& dst, GLuint src, int srcW, int srcH) {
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
            // glUniform calls act on the program in use, so it is selected first. The value stays
            // with the program when pass selects it again.
            glUseProgram(prefilter_);
            glUniform1f(glGetUniformLocation(prefilter_, "u_threshold"), volume->bloom.threshold);
            pass(prefilter_, bloom_[0], scene_.texture, sceneW, sceneH);
            for (int i = 1; i < levels; ++i) {
                const ColorTarget& src = bloom_[static_cast<size_t>(i - 1)];
                pass(down_, bloom_[static_cast<size_t>(i)], src.texture, src.width, src.height);
            }
            // Back up the chain, each level adding the blurred smaller one.
            glEnable(GL_BLEND);
            // Adds each upsampled level to the downsampled image already in the target, so these
            // targets must not be cleared between the two loops.
            glBlendFunc(GL_ONE, GL_ONE);
            glUseProgram(up_);
            // Scatter maps to a weight from 0.35 to 1, and 0.5 gives 0.675. The weight applies at
            // every step up, so level 2 reaches level 0 scaled by 0.675 * 0.675, about 0.46;
            // higher scatter therefore favours the wide blur.
            glUniform1f(glGetUniformLocation(up_, "u_weight"),
                        0.35f + 0.65f * mathf::Clamp01(volume->bloom.scatter));
            // Runs from the smallest level and writes to i - 1, so it ends with the sum in
            // bloom_[0]. With a single level neither loop runs, and the prefiltered image is used
            // as it is.
            for (int i = levels - 1; i >= 1; --i) {
                const ColorTarget& src = bloom_[static_cast<size_t>(i)];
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
    // volume may be null here, and bloomOn is true only when it is not.
    Color tint = bloomOn ? volume->bloom.tint : Color::black();
    float k = bloomOn ? volume->bloom.intensity : 0.0f;
    glUniform3f(glGetUniformLocation(composite_, "u_bloomColor"), tint.r * k, tint.g * k, tint.b * k);
    // At full strength the red and blue samples move by at most 0.5 * 0.03 = 0.015 of the image
    // size along each axis, at the edges. Zero makes the shader sample each texture once.
    glUniform1f(glGetUniformLocation(composite_, "u_aberration"), aberration);
    // Unit 1 is bound first so that unit 0 is left active afterwards.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.texture);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

}  // namespace engine::detail
