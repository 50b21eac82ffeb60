// Camera: the view the scene is drawn from, and the projection between world and screen
// that the renderer, the UI and the bot share.
//
// A camera looks along its transform's forward (+z) with +y up and +x to the right of the
// screen. Screen points are pixels with the origin at the bottom-left.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

/// A perspective view from a position and rotation (metres, degrees).
struct ViewPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;  // vertical, degrees

    /// x, y in pixels; z = distance in front of the camera (metres, negative = behind).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    /// OpenGL-style matrices (the camera looks down -z in view space) matching
    /// WorldToScreenPoint. The view matrix mirrors z, so front faces flip winding.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect, float nearPlane, float farPlane) const;
};

/// A camera the scene is drawn through.
class Camera : public Component {
public:
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // metres
    float farClipPlane = 1000;   // metres
    glm::vec4 backgroundColor{0.45f, 0.65f, 0.85f, 1};

    /// The main camera: the first active one tagged "MainCamera", else the first active one.
    static Camera* Main(const World& world);

    void OnEnable() override;
    void OnDisable() override;

    ViewPose Pose() const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    glm::vec2 WorldToScreen(const glm::vec3& world, glm::vec2 screenSize) const;
    /// Uses the input service's screen size.
    glm::vec2 WorldToScreen(const glm::vec3& world) const;
};

}  // namespace engine
