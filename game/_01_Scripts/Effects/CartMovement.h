// CartMovement: a cart that trails a character, its body tilting and its wheels turning
// while the character walks. Runs in the physics step, where the character moves.
#pragma once

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/base/Transform.h"
#include "engine/core/Component.h"

namespace farm {

/// A trailing cart with a rocking body and rolling wheels.
class CartMovement : public engine::Component {
public:
    /// The followed character.
    engine::Ref<engine::Transform> playerTransform;
    /// Where the cart sits relative to the character's position (world axes, metres).
    glm::vec3 offset{0};
    float positionLerpSpeed = 5;  // per second
    float rotationLerpSpeed = 5;  // per second
    /// The tilting body.
    engine::Ref<engine::Transform> childTransform;
    engine::Ref<engine::Transform> leftWheel;
    engine::Ref<engine::Transform> rightWheel;
    float minRotationAngle = 30;  // degrees
    float maxRotationAngle = 90;  // degrees
    float minRotationSpeed = 20;  // degrees per second, at rest
    float maxRotationSpeed = 50;  // degrees per second, at 1 m/s and faster
    /// Degrees of wheel turn per metre travelled.
    float wheelRotationSpeed = 30;
    /// Wheel axes in each wheel's own space.
    glm::vec3 leftWheelRotationAxis{1, 0, 0};
    glm::vec3 rightWheelRotationAxis{1, 0, 0};

    // Runtime.
    glm::vec3 lastPlayerPosition{0};
    bool isPlayerMoving = false;
    float currentRotationAngle = 0;  // degrees
    float targetRotationAngle = 0;   // degrees
    float rotationSpeed = 0;         // degrees per second

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace farm
