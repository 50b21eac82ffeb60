// Exact yes/no overlap of the collider shapes placed in the world: triggers only need to know
// whether two volumes touch, never how deep, so no contact points or penetration are computed.
// Shapes that just touch count as overlapping.
#pragma once

#include <glm/glm.hpp>

namespace engine {

// A placed collider in world space (metres).
struct Volume {
    enum class Kind : unsigned char { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    glm::vec3 centre{0.0f};  // all kinds
    float radius = 0.0f;     // Sphere, Capsule
    glm::vec3 a{0.0f};       // Capsule: the ends of the core segment (cap centres)
    glm::vec3 b{0.0f};
    glm::mat3 axes{1.0f};  // Box: unit axes as columns
    glm::vec3 half{0.0f};  // Box: half extents along those axes

    static Volume Sphere(glm::vec3 centre, float radius) {
        Volume v;
        v.centre = centre;
        v.radius = radius;
        return v;
    }
    static Volume Capsule(glm::vec3 a, glm::vec3 b, float radius) {
        Volume v;
        v.kind = Kind::Capsule;
        v.centre = 0.5f * (a + b);
        v.a = a;
        v.b = b;
        v.radius = radius;
        return v;
    }
    static Volume Box(glm::vec3 centre, const glm::mat3& axes, glm::vec3 half) {
        Volume v;
        v.kind = Kind::Box;
        v.centre = centre;
        v.axes = axes;
        v.half = half;
        return v;
    }
};

// Axis-aligned bounds of a volume.
struct Bounds {
    glm::vec3 lo{0.0f};
    glm::vec3 hi{0.0f};
};

inline Bounds BoundsOf(const Volume& v) {
    switch (v.kind) {
        case Volume::Kind::Sphere:
            return {v.centre - v.radius, v.centre + v.radius};
        case Volume::Kind::Capsule:
            return {glm::min(v.a, v.b) - v.radius, glm::max(v.a, v.b) + v.radius};
        case Volume::Kind::Box: {
            const glm::vec3 reach =
                glm::abs(v.axes[0]) * v.half.x + glm::abs(v.axes[1]) * v.half.y + glm::abs(v.axes[2]) * v.half.z;
            return {v.centre - reach, v.centre + reach};
        }
    }
    return {};
}

bool Overlaps(const Volume& p, const Volume& q);

}  // namespace engine
