/*
 * Jitters an object's rotation in endless rounds: each tween's completion starts the next, and
 * each update samples noise and applies it to the starting rotation, so offsets never accumulate.
 */
#include "_01_Scripts/Effects/ObjectWobble.h"

#include <algorithm>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

namespace farm {

void ObjectWobble::Start() {
    startRot = transform().rotation();
    Wobble();
}

void ObjectWobble::Wobble() {
    // The tween runs to 1, so each round must begin again from 0.
    wobbleStep_ = 0;
    engine::Tweens(world())
        .Int(
            this, [this] { return wobbleStep_; }, [this](int v) { wobbleStep_ = v; }, 1, duration)
        .OnUpdate([this] {
            const float x = static_cast<float>(wobbleStep_);
            const float n = engine::PerlinNoise(frequency * x, static_cast<float>(world().time()));
            // Noise of 0.75 gives 5 degrees, added to all three axes alike.
            const float offset = glm::mix(-10.0f, 10.0f, std::clamp(n, 0.0f, 1.0f));  // degrees
            transform().SetRotation(engine::EulerToQuat(engine::QuatToEuler(startRot) + glm::vec3(offset)));
        })
        .OnComplete([this] { Wobble(); });
}

}  // namespace farm
