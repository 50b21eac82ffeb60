// Meshes: the primitive shapes mesh renderers name, built once in code as flat-shaded
// triangle lists (every face its own corners and normal: the low-poly look). Each fits a
// unit cube centred on the origin; the renderer scales it to the renderer's size (and
// welds the corners for its shadow pass, which needs positions only). A capsule is drawn
// as a cylinder with two spheres, so its caps stay round at any height.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace render {

/// One corner of a triangle.
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

/// The meshes the renderer keeps on the GPU.
enum class MeshKind : uint8_t { Box, Cylinder, Sphere, Cone, Plane };
inline constexpr int kMeshKindCount = 5;

/// Triangles (three vertices each, counter-clockwise seen from outside in x-right,
/// y-up, z-forward numbers). Box, cylinder, sphere: 1 m across, y from -0.5 to 0.5.
/// Cone: base at y = -0.5, tip at 0.5. Plane: 1 x 1 m in x-z at y = 0, facing +y.
std::vector<MeshVertex> BuildMesh(MeshKind kind);

}  // namespace render
