// GlProgram: compiling and linking one OpenGL shader program, shared by the scene's and the
// models' passes. Needs a current context.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace render {

/// The per-instance attributes of instanced draws, declared in the slots every such vertex
/// array points at (PointInstances): 2-5 the model matrix's columns, 6 the colour, 7-9 the
/// normal matrix's columns. Goes after a vertex shader's #version line.
inline constexpr const char* kInstanceAttributes = R"(
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
)";

/// One instance as kInstanceAttributes reads it.
struct GpuInstance {
    std::array<float, 16> model;
    std::array<float, 4> color;
    std::array<float, 9> normal;  // inverse transpose of the model's 3 x 3
};

/// Points the bound vertex array's instance slots at `buffer`'s instances from firstInstance
/// on: the model matrix only (placeOnly, shadow passes), or all of kInstanceAttributes.
void PointInstances(unsigned buffer, size_t firstInstance, bool placeOnly);

/// Compiles and links a vertex and a fragment shader; 0 with "<what> shaders ..." and the
/// driver's log in *error when either fails.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what, std::string* error);

/// A buffer offset as the pointer argument the vertex attribute calls take.
inline const void* BufferOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace render
