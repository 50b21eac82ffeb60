// Collider shapes, their placed volumes and a fixed generator, shared by the physics tests
// and the trigger benchmark.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Overlap.h"
#include "engine/physics/PhysicsWorld.h"

namespace phystest {

using engine::ColliderDesc;
using engine::ColliderHandle;
using engine::ColliderShape;
using engine::PhysicsWorld;
using engine::TriggerEvent;
using engine::Volume;

// Small fixed generator, so scenes and cases are the same on every machine.
struct Rng {
    explicit Rng(uint64_t seed) : state(seed) {}
    uint64_t state;
    float Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state >> 40) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
    int Below(int n) { return static_cast<int>(Next() * static_cast<float>(n)) % n; }
};

inline ColliderDesc BoxDesc(glm::vec3 size, glm::vec3 centre = glm::vec3(0.0f)) {
    ColliderDesc d;
    d.shape = ColliderShape::Box;
    d.size = size;
    d.centre = centre;
    return d;
}

inline ColliderDesc SphereDesc(float radius) {
    ColliderDesc d;
    d.shape = ColliderShape::Sphere;
    d.radius = radius;
    return d;
}

inline ColliderDesc CapsuleDesc(float radius, float height, int axis = 1) {
    ColliderDesc d;
    d.shape = ColliderShape::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    return d;
}

// What a collider covers with its owner at position, turned by rotation, at unit scale.
inline Volume VolumeAt(const ColliderDesc& d, glm::vec3 position, const glm::quat& rotation) {
    const glm::vec3 centre = position + rotation * d.centre;
    switch (d.shape) {
        case ColliderShape::Sphere:
            return Volume::Sphere(centre, d.radius);
        case ColliderShape::Capsule: {
            glm::vec3 along(0.0f);
            along[d.axis] = 0.5f * d.height - d.radius;
            const glm::vec3 reach = rotation * along;
            return Volume::Capsule(centre - reach, centre + reach, d.radius);
        }
        case ColliderShape::Box:
            return Volume::Box(centre, glm::mat3_cast(rotation), 0.5f * d.size);
    }
    return Volume::Sphere(centre, 0.0f);
}

}  // namespace phystest
