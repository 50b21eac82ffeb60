// PlayCamera: the camera rig that follows the player (or whatever a showcase points it at).
//
// Each LateUpdate it places its own object at the follow target + offset, looking along
// -offset, so the target sits at the centre of the screen. A new target is reached by a
// smooth blend of blendTime seconds (game time) from wherever the camera is; the very
// first target is a cut. It drives `camera` (default: the Camera on its own object, else
// the main camera), copying its pose, and its field of view when one is set here.
//
// With a viewWidth the field of view is fitted to the screen instead: a portrait screen shows
// viewWidth metres across at the target, whatever its shape; wider screens keep at least the
// view height of a 9:16 portrait, so turning a phone on its side does not crop the store.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/services/Camera.h"

namespace engine {

/// A following camera with blends between targets.
class PlayCamera : public Component {
public:
    Ref<Transform> follow;
    glm::vec3 offset{0, 14, -9};  // metres from the target
    float blendTime = 1.0f;       // seconds
    float fieldOfView = 0;        // vertical, degrees; 0 keeps the camera's own
    float viewWidth = 0;          // metres across at the target in portrait; 0 = no fitting
    Ref<Camera> camera;

    void SetFollowTarget(Transform* target);
    Transform* FollowTarget() const { return follow.Get(); }
    bool IsBlending() const { return blending_; }

    /// The camera it drives, or null when there is none.
    Camera* DrivenCamera() const;
    /// Its field of view, or the driven camera's when it sets none (degrees), for the input
    /// service's screen.
    float FieldOfView() const;
    /// The vertical field of view (degrees) that shows viewWidth across at the target on a
    /// screen of this size (width / height).
    float FittedFieldOfView(glm::vec2 screenSize) const;
    /// Where the camera is now.
    ViewPose Pose() const;
    glm::vec2 WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const;
    /// Uses the input service's screen size.
    glm::vec2 WorldToScreen(const glm::vec3& world) const;

    void LateUpdate() override;

private:
    void NoticeTarget();
    glm::quat ViewRotation() const;
    void Drive();

    mutable Ref<Camera> mainCamera_;  // driven when neither `camera` nor an own Camera is there
    Ref<Transform> current_;          // the target the camera is settled on or blending to
    bool placed_ = false;             // has followed something once
    bool blending_ = false;
    float blendElapsed_ = 0;
    glm::vec3 blendFrom_{0};
};

}  // namespace engine
