/*
 * Eases a cart toward a point offset from the player in each physics step and, while the player
 * moves, also turns it, rocks its body and rolls its wheels. Start records the player's position
 * and picks a random tilt. FixedUpdate measures travel against that recorded position, takes the
 * speed from it, and stores the new position last for the next step.
 */
#include "_01_Scripts/Effects/CartMovement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/core/World.h"

namespace farm {

namespace {

// Normalised lerp the short way round.
glm::quat LerpRotation(const glm::quat& from, glm::quat to, float t) {
    // A quaternion and its negative are the same rotation; without the flip the blend could take
    // the longer arc.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                    from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

// The tolerance scales with the inputs: near 60 it is 0.00006. The tiny floor lets two zeros pass
// the strict comparison.
bool Approximately(float a, float b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target avoids overshoot: 59.5 toward 60 with a limit of 1 gives 60,
    // not 60.5.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

void CartMovement::Start() {
    if (engine::Transform* player = playerTransform.Get())
        lastPlayerPosition = player->position();
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": CartMovement has no playerTransform; the cart stays put");
    auto& random = world().random();
    // Equal angles make the first moving step draw a fresh target.
    currentRotationAngle = targetRotationAngle = random.Range(minRotationAngle, maxRotationAngle);
    rotationSpeed = random.Range(minRotationSpeed, maxRotationSpeed);
}

void CartMovement::FixedUpdate() {
    engine::Transform* player = playerTransform.Get();
    if (!player) return;
    const float dt = world().deltaTime();
    // The step time is a divisor below.
    if (dt <= 0) return;
    const glm::vec3 p = player->position();
    engine::Transform& self = transform();

    self.SetPosition(glm::mix(self.position(), p + offset, std::clamp(dt * positionLerpSpeed, 0.0f, 1.0f)));

    const glm::vec3 moved = p - lastPlayerPosition;
    // Squared length, so the threshold is 0.00001 metres per step.
    isPlayerMoving = glm::dot(moved, moved) >= 1e-10f;
    if (isPlayerMoving) {
        self.SetRotation(LerpRotation(self.rotation(), engine::LookRotation(player->forward(), engine::kUp),
                                      std::clamp(dt * rotationLerpSpeed, 0.0f, 1.0f)));

        if (Approximately(currentRotationAngle, targetRotationAngle))
            targetRotationAngle = world().random().Range(minRotationAngle, maxRotationAngle);

        const float speed = glm::length(moved) / dt;  // metres per second
        // With the defaults, 0.5 m/s gives 20 + 0.5 * 30 = 35 degrees per second.
        rotationSpeed = minRotationSpeed + std::min(speed, 1.0f) * (maxRotationSpeed - minRotationSpeed);
        currentRotationAngle = MoveTowards(currentRotationAngle, targetRotationAngle, rotationSpeed * dt);
        if (engine::Transform* body = childTransform.Get())
            body->SetLocalRotation(engine::EulerToQuat({0, 0, currentRotationAngle}));

        const float wheelStep = speed * wheelRotationSpeed * dt;  // degrees
        if (engine::Transform* wheel = leftWheel.Get()) wheel->Rotate(leftWheelRotationAxis * wheelStep);
        if (engine::Transform* wheel = rightWheel.Get()) wheel->Rotate(rightWheelRotationAxis * wheelStep);
    }
    lastPlayerPosition = p;
}

}  // namespace farm
