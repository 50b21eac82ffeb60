#include "_01_Scripts/Effects/FaceCamera.h"

#include <cstring>

#include "engine/core/World.h"
#include "engine/services/Camera.h"

namespace farm {

namespace {

/// Bit for bit: the turn is skipped only where it would write exactly what is there.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void FaceCamera::Start() { mainCamera = engine::Camera::Main(world()); }

void FaceCamera::LateUpdate() {
    engine::Camera* camera = mainCamera.Get();
    if (!camera) return;
    const engine::Transform& view = camera->transform();
    engine::Transform& self = transform();
    if (turned_ && Same(view.rotation(), cameraWas_) && self.worldVersion() == versionLeft_) return;
    // Looking at (own position + camera forward) with the camera's up: the camera's own rotation.
    const glm::vec3 target = self.position() + view.forward();
    const glm::vec3 along = target - self.position(), up = view.up();
    const engine::Transform* parent = self.parent();
    const glm::quat parentNow = parent ? parent->rotation() : glm::quat(1, 0, 0, 0);
    if (!turned_ || !Same(along, lookedAlong_) || !Same(up, lookedUp_) || !Same(parentNow, parentWas_) ||
        !Same(self.localRotation(), leftLocal_)) {
        self.SetRotation(engine::LookRotation(along, up));
        turned_ = true;
        lookedAlong_ = along;
        lookedUp_ = up;
        parentWas_ = parentNow;
        leftLocal_ = self.localRotation();
    }
    cameraWas_ = view.rotation();
    versionLeft_ = self.worldVersion();
}

}  // namespace farm
