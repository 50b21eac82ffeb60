// FaceCamera: a billboard that takes the main camera's orientation after every frame's
// updates, so labels and icons over the scene always face the screen.
#pragma once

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
};

}  // namespace farm
