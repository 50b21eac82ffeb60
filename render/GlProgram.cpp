/*
 * Builds shader programs from source and points vertex attributes at per-instance data.
 * LinkProgram compiles both stages and links them, and on any failure it frees what it made, fills
 * the optional error text and returns 0. PointInstances describes the GpuInstance layout to the
 * currently bound vertex array.
 */
#include "render/GlProgram.h"

// Must come before the GL headers, because glext.h declares its function prototypes only when this
// is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>

namespace render {

namespace {

GLuint Compile(GLenum type, const char* src, const char* what, std::string* error) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(what) + " shader does not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Locations 2 to 5 take the model matrix one column each, 16 bytes apart, 6 the colour and 7 to 9
// the normal matrix's columns, 12 bytes apart. Starting at firstInstance is done by shifting the
// offsets: instance 3 begins at 3 * sizeof(GpuInstance). Enabling the attributes and setting their
// divisors is left to the caller.
void PointInstances(unsigned buffer, size_t firstInstance, bool placeOnly) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t base = firstInstance * sizeof(GpuInstance);
    const auto stride = static_cast<GLsizei>(sizeof(GpuInstance));
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              BufferOffset(base + offsetof(GpuInstance, model) + i * 4 * sizeof(float)));
    // Passes that need only positions stop here, leaving locations 6 to 9 as they were.
    if (placeOnly) return;
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(base + offsetof(GpuInstance, color)));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride,
                              BufferOffset(base + offsetof(GpuInstance, normal) + i * 3 * sizeof(float)));
}

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what, std::string* error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vertexSource, what, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion, so it lives until the program goes; this
    // covers the failed link too.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::array<char, 1024> log{};
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(what) + " shaders do not link: " + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace render
