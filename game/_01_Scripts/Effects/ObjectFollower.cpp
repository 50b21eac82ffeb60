/*
 * Moves and turns an object part of the way toward its target in each physics step, so the gap
 * shrinks smoothly. Without a target, Start logs a warning and each step returns early.
 */
#include "_01_Scripts/Effects/ObjectFollower.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace farm {

namespace {

// Normalised lerp the short way round.
glm::quat LerpRotation(const glm::quat& from, glm::quat to, float t) {
    // Opposite signs mean the same rotation; flipping keeps to the shorter arc.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                    from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

}  // namespace

void ObjectFollower::Start() {
    if (!targetTransform)
        engine::Log::Get().Warning(gameObject()->Path() + ": ObjectFollower has no targetTransform; it stays put");
}

void ObjectFollower::FixedUpdate() {
    engine::Transform* target = targetTransform.Get();
    if (!target) return;
    const float dt = world().deltaTime();
    engine::Transform& self = transform();
    // At speed 5 and a 0.02 second step this closes a tenth of the gap; the clamp prevents
    // overshoot.
    self.SetPosition(glm::mix(self.position(), target->position(), std::clamp(dt * positionLerpSpeed, 0.0f, 1.0f)));
    self.SetRotation(LerpRotation(self.rotation(), target->rotation(), std::clamp(dt * rotationLerpSpeed, 0.0f, 1.0f)));
}

}  // namespace farm
