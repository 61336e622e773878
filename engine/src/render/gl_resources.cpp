// The renderer's GL objects: shader programs and colour targets.

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "gl_render_system.h"

namespace engine::detail {
namespace {

// A shader's source is the platform's GLSL version line followed by the text of ours.
GLuint CompileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    // GLSL wants the version line first, hence this order; the null lengths below mean that both
    // strings end in a zero.
    const char* parts[] = {platform::kGlslVersion, source};
    glShaderSource(shader, 2, parts, nullptr);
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

}  // namespace

// The caller owns the program it gets and frees it with glDeleteProgram.
GLuint LinkProgram(const char* vs, const char* fs) {
    // Both stages are compiled before either is tested, so one run logs the errors of both.
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs), f = CompileShader(GL_FRAGMENT_SHADER, fs);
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
    // Only flags the shaders while they are attached: the program keeps them alive, and
    // glDeleteProgram frees them with it.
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

// Cheap to call each frame, as an unchanged size returns early. A new target has undefined
// contents, and its framebuffer is left bound, so callers bind what they draw into.
void ColorTarget::Ensure(int w, int h) {
    // Clamped before the comparison, so repeated requests for 0 x 0 match the 1 x 1 target already
    // held.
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

void ColorTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    // Back to 0 so that a second Release does nothing and the next Ensure makes a new pair.
    fbo = texture = 0;
    width = height = 0;
}

}  // namespace engine::detail
