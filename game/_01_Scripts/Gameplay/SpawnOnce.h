// SpawnOnce: puts one new thing into the world whenever its own object is switched on
// (placed on what an unlock activates, it spawns at that moment).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class ObjectTemplate;
}

namespace farm {

/// Creates one instance of a template at its position plus an offset, on every enable.
class SpawnOnce : public engine::Component {
public:
    const engine::ObjectTemplate* whatToSpawn = nullptr;
    /// Offset from this object's position, in world axes (metres).
    glm::vec3 spawnOffset{0};

    void OnEnable() override;
};

}  // namespace farm
