/*
 * Projects world points to the screen, finds the main camera and moves a following camera. Enabled
 * cameras enter themselves in a per-world list that the main camera lookup reads first. Each late
 * update the play camera notices a changed target, places itself at the target plus its offset,
 * then passes its pose and field of view to the camera it drives. Both kinds of camera project
 * through the same ViewPose code, so their screen points agree.
 */
#include "engine/services/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/services/Input.h"
#include "engine/services/PlayCamera.h"

namespace engine {

// ---- ViewPose ---------------------------------------------------------------------------

glm::vec3 ViewPose::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    // The inverse rotation brings the offset from the camera into camera axes. With a 90 degree
    // view on a 1000 x 1000 screen, a point 5 right and 10 ahead has ndcX 0.5 and lands at x =
    // 750.
    const glm::vec3 p = glm::inverse(rotation) * (world - position);  // x right, y up, z forward
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f;
    // Avoids dividing by zero in the camera's plane. A point behind keeps its negative depth,
    // which mirrors x and y, so callers must check the returned z before using them.
    const float depth = std::abs(p.z) > 1e-6f ? p.z : 1e-6f;
    const float ndcX = p.x / (depth * tanHalf * aspect);
    const float ndcY = p.y / (depth * tanHalf);
    return {(ndcX + 1) * 0.5f * screenSize.x, (ndcY + 1) * 0.5f * screenSize.y, p.z};
}

glm::mat4 ViewPose::ViewMatrix() const {
    glm::mat4 toCamera = glm::mat4_cast(glm::inverse(rotation)) * glm::translate(glm::mat4(1), -position);
    // Our camera looks along +z; OpenGL's along -z.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * toCamera;
}

glm::mat4 ViewPose::ProjectionMatrix(float aspect, float nearPlane, float farPlane) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

// ---- Camera -----------------------------------------------------------------------------

namespace {
// The cameras live in a world, so that finding the main one need not walk every object.
struct LiveCameras {
    explicit LiveCameras(World&) {}
    std::vector<Camera*> cameras;
};
}  // namespace

void Camera::OnEnable() { world().Service<LiveCameras>().cameras.push_back(this); }

void Camera::OnDisable() {
    // Only looks the list up, so disabling a camera copes with there being none.
    if (auto* live = world().FindService<LiveCameras>()) std::erase(live->cameras, this);
}

Camera* Camera::Main(const World& world) {
    // None live, or one: the answer without a walk (a store has one camera).
    const auto* live = world.FindService<LiveCameras>();
    if (!live || live->cameras.empty()) return nullptr;
    // A lone camera is returned whatever its tag.
    if (live->cameras.size() == 1) return live->cameras.front();
    // Several: the first in the hierarchy, tagged ones before the rest.
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    world.ForEachObject([&](GameObject& o) {
        // The walk is not stopped from in here, so once a tagged camera is found the remaining
        // objects are skipped one by one.
        if (tagged || !o.activeInHierarchy()) return;
        std::vector<Camera*> cams;
        o.GetComponents(cams);
        for (Camera* c : cams) {
            if (!c->enabled()) continue;
            if (!first) first = c;
            if (o.CompareTag("MainCamera")) {
                tagged = c;
                return;
            }
        }
    });
    return tagged ? tagged : first;
}

ViewPose Camera::Pose() const { return {transform().position(), transform().rotation(), fieldOfView}; }

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const {
    return Pose().WorldToScreenPoint(world, screenSize);
}

glm::vec2 Camera::WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const {
    return glm::vec2(WorldToScreenPoint(world, screenSize));
}

glm::vec2 Camera::WorldToScreen(const glm::vec3& world) const {
    return WorldToScreen(world, this->world().Service<Input>().ScreenSize());
}

// ---- PlayCamera -------------------------------------------------------------------------

static float SmoothStep(float t) { return t * t * (3 - 2 * t); }

// Looks from the offset back to the target. It does not depend on the current position, so the
// view does not swing during a blend; a near-zero offset has no direction and keeps the present
// rotation.
glm::quat PlayCamera::ViewRotation() const {
    if (glm::length(offset) < 1e-6f) return transform().rotation();
    return LookRotation(-offset);
}

// Acts only when the target differs from the last one seen, so calling it again in the same frame
// does not restart a blend. Losing the target leaves the camera where it is.
void PlayCamera::NoticeTarget() {
    if (follow == current_.Get()) return;
    current_ = follow;
    if (!follow) {
        blending_ = false;
        return;
    }
    // Before the first placement there is no followed view to blend from, so the camera jumps to
    // its first target.
    if (!placed_ || blendTime <= 0) {
        blending_ = false;
        return;
    }  // cut
    blending_ = true;
    blendElapsed_ = 0;
    blendFrom_ = transform().position();
}

void PlayCamera::SetFollowTarget(Transform* target) {
    follow = target;
    NoticeTarget();
}

void PlayCamera::LateUpdate() {
    NoticeTarget();  // content or code may have written `follow` directly
    Transform* target = follow.Get();
    if (target) {
        const glm::vec3 goal = target->position() + offset;
        glm::vec3 p = goal;
        if (blending_) {
            blendElapsed_ += world().deltaTime();
            const float t = blendTime > 0 ? std::min(blendElapsed_ / blendTime, 1.0f) : 1.0f;
            // The start stays fixed while the goal is taken anew each frame, so the blend ends
            // exactly on a moving target.
            p = glm::mix(blendFrom_, goal, SmoothStep(t));
            if (t >= 1) blending_ = false;
        }
        transform().SetPositionAndRotation(p, ViewRotation());
        placed_ = true;
    }
    Drive();
}

// An explicitly set camera comes first, then one on this object, then the main camera, which stays
// cached while it exists even if another would now be chosen.
Camera* PlayCamera::DrivenCamera() const {
    if (Camera* cam = camera.Get()) return cam;
    if (Camera* cam = GetComponent<Camera>()) return cam;
    // Searching the scene every frame would cost; look again only when it is gone.
    if (!mainCamera_ && gameObject()) mainCamera_ = Camera::Main(world());
    return mainCamera_.Get();
}

float PlayCamera::FittedFieldOfView(glm::vec2 screenSize) const {
    const float distance = glm::length(offset);
    if (!(viewWidth > 0) || distance < 1e-3f || screenSize.x <= 0 || screenSize.y <= 0) return fieldOfView;
    const float aspect = screenSize.x / screenSize.y;
    // Height of the view at the target: the width fits in portrait; never less than 9:16 shows.
    const float height = std::max(viewWidth / aspect, viewWidth * 16.0f / 9.0f);
    return glm::degrees(2.0f * std::atan(0.5f * height / distance));
}

float PlayCamera::FieldOfView() const {
    if (viewWidth > 0 && gameObject()) {
        const float fitted = FittedFieldOfView(world().Service<Input>().ScreenSize());
        if (fitted > 0) return fitted;
    }
    // Zero or less means no view of its own: the driven camera's is used, or 60 without one.
    if (fieldOfView > 0) return fieldOfView;
    const Camera* cam = DrivenCamera();
    return cam ? cam->fieldOfView : 60.0f;
}

void PlayCamera::Drive() {
    Camera* cam = DrivenCamera();
    if (!cam) return;
    if (const float fov = viewWidth > 0 ? FieldOfView() : fieldOfView; fov > 0) cam->fieldOfView = fov;
    // On the same object the transform is already placed; only a separate camera needs the pose
    // copied.
    if (cam->gameObject() != gameObject())
        cam->transform().SetPositionAndRotation(transform().position(), transform().rotation());
}

ViewPose PlayCamera::Pose() const { return {transform().position(), transform().rotation(), FieldOfView()}; }

glm::vec2 PlayCamera::WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const {
    return glm::vec2(Pose().WorldToScreenPoint(world, screenSize));
}

glm::vec2 PlayCamera::WorldToScreen(const glm::vec3& world) const {
    return WorldToScreen(world, this->world().Service<Input>().ScreenSize());
}

}  // namespace engine
