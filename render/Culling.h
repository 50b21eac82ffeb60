// Culling: which bounding spheres a view-projection's clip box can hold, so the passes skip
// what the camera (or the light) cannot see.
#pragma once

#include <algorithm>
#include <array>

#include <glm/glm.hpp>

namespace render {

/// The six planes of a clip box, normalised, each positive inside.
using ClipPlanes = std::array<glm::vec4, 6>;

inline ClipPlanes PlanesOf(const glm::mat4& viewProj) {
    const glm::mat4 t = glm::transpose(viewProj);  // the matrix's rows
    ClipPlanes p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& q : p) q /= std::max(glm::length(glm::vec3(q)), 1e-12f);
    return p;
}

/// False only when the whole sphere lies outside one plane.
inline bool SphereInside(const ClipPlanes& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& q : planes)
        if (glm::dot(glm::vec3(q), centre) + q.w < -radius) return false;
    return true;
}

}  // namespace render
