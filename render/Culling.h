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

/// Whether a sphere lit along -toLight can shade anything in view: the sphere, swept to where
/// its shadow meets the ground (y 0), is not wholly outside any one plane. Tighter than the
/// light's box, which also holds casters whose shadows fall beside the view.
inline bool ShadowInside(const ClipPlanes& view, const glm::vec3& centre, float radius, const glm::vec3& toLight) {
    const float up = std::max(toLight.y, 1e-3f);
    const glm::vec3 ground = centre - toLight * (std::max(centre.y + radius, 0.0f) / up);
    for (const glm::vec4& q : view)
        if (glm::dot(glm::vec3(q), centre) + q.w < -radius && glm::dot(glm::vec3(q), ground) + q.w < -radius)
            return false;
    return true;
}

}  // namespace render
