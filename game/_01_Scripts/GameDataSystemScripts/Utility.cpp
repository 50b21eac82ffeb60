/*
 * Does range, mask and side arithmetic without state, and offers random and timed helpers that
 * draw on a world when one exists and on a fallback when none does.
 */
#include "_01_Scripts/GameDataSystemScripts/Utility.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Math.h"
#include "engine/base/Object.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

float Utility::Remap(float value, float oldFrom, float oldTo, float newFrom, float newTo) {
    // A zero-width source range would give NaN, which poisons positions and scales.
    if (oldTo == oldFrom) return newFrom;
    // Values outside the old range extrapolate: 15 from 0..10 onto 0..100 gives 150.
    return (value - oldFrom) / (oldTo - oldFrom) * (newTo - newFrom) + newFrom;
}

bool Utility::IsInMask(int layer, uint32_t mask) {
    // The low five bits keep the shift within 0 to 31, as a longer shift of a 32-bit value is
    // undefined; layer 33 tests bit 1.
    const uint32_t bit = static_cast<uint32_t>(layer) & 31u;
    return (mask & (1u << bit)) != 0;
}

float Utility::AngleDir(glm::vec2 A, glm::vec2 B) { return A.y * B.x - A.x * B.y; }

engine::Random& Utility::Rng() {
    if (engine::World* w = engine::World::Current()) return w->random();
    static engine::Random fallback;  // only code running without a world gets here
    return fallback;
}

// Interpolates from the stored start, not from the current rotation, so steps do not compound.
// slerp takes the shorter arc: from 0 to 270 degrees about one axis it turns 90 degrees the other
// way. A time of zero or less skips the loop, and with it the division, and snaps to the goal.
engine::Routine Utility::RotateToWithFixedTimeRoutine(engine::Transform* target, glm::vec3 targetRot, float time) {
    // The target may be destroyed while we turn it.
    engine::Ref<engine::Transform> ref(target);
    if (!target) co_return;
    const glm::quat start = target->rotation();
    const glm::quat goal = engine::EulerToQuat(targetRot);
    float elapsed = 0;
    while (elapsed < time) {
        engine::Transform* t = ref.Get();
        if (!t) co_return;
        t->SetRotation(glm::slerp(start, goal, elapsed / time));
        auto* owner = dynamic_cast<engine::GameObject*>(t->Owner());
        engine::World* w = owner ? &owner->world() : engine::World::Current();
        elapsed += w ? w->deltaTime() : static_cast<float>(engine::World::kHeadlessFrame);
        co_await engine::WaitFrame{};
    }
    if (engine::Transform* t = ref.Get()) t->SetRotation(goal);
}

glm::vec3 Utility::RandomCircleAroundYAxis(glm::vec3 center, float radius) {
    // Angle 0 lies on +Z and 90 degrees on +X.
    const float a = glm::radians(Rng().Value() * 360.0f);
    return {center.x + radius * std::sin(a), center.y, center.z + radius * std::cos(a)};
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
