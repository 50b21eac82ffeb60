#include "_01_Scripts/Effects/FaceCamera.h"

#include "engine/base/Math.h"
#include "engine/core/World.h"
#include "engine/services/Camera.h"

namespace farm {

void FaceCamera::Start() { mainCamera = engine::Camera::Main(world()); }

void FaceCamera::LateUpdate() {
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return;
    const engine::Transform& view = camera->transform();
    engine::Transform& self = transform();
    // Looking at (own position + camera forward) with the camera's up: the camera's own rotation.
    const glm::vec3 target = self.position() + view.forward();
    self.SetRotation(engine::LookRotation(target - self.position(), view.up()));
}

}  // namespace farm
