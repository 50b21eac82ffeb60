// FaceCamera: a billboard that takes the main camera's orientation after every frame's
// updates, so labels and icons over the scene always face the screen.
#pragma once

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class Camera;
}

namespace farm {

/// Turns its object to the main camera's orientation every frame.
class FaceCamera : public engine::Component {
public:
    /// The main camera, taken at start.
    engine::Ref<engine::Camera> mainCamera;

    void Start() override;
    void LateUpdate() override;

private:
    // What the last turn was made from and what it left: while all of it holds, turning
    // again would write the very same rotation (the camera seldom turns, most labels never move).
    bool turned_ = false;
    glm::vec3 lookedAlong_{0}, lookedUp_{0};
    glm::quat parentWas_{1, 0, 0, 0}, leftLocal_{1, 0, 0, 0};
    // Quicker still: the camera's rotation, and the world version of our own transform, which
    // moves whenever it or anything above it changes.
    glm::quat cameraWas_{1, 0, 0, 0};
    uint32_t versionLeft_ = 0;
};

}  // namespace farm
