// GlProgram: compiling and linking one OpenGL shader program, shared by the scene's and the
// models' passes. Needs a current context.
#pragma once

#include <string>

namespace render {

/// Compiles and links a vertex and a fragment shader; 0 with "<what> shaders ..." and the
/// driver's log in *error when either fails.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what, std::string* error);

/// A buffer offset as the pointer argument the vertex attribute calls take.
inline const void* BufferOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace render
