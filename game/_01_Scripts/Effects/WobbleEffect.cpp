/*
 * Start builds one endless tween sequence from the height, duration and strength it finds at that
 * moment, so later changes to those fields do not reach the running loop.
 */
#include "_01_Scripts/Effects/WobbleEffect.h"

#include "engine/core/Tweens.h"
#include "engine/core/World.h"

namespace farm {

void WobbleEffect::Start() {
    engine::Transform& t = transform();
    const float y = t.position().y;
    const float d = duration;
    auto& tweens = engine::Tweens(world());
    // The steps run one after another: a duration of 0.5 gives 0.25 + 0.25 + 0.25 + 0.5 + 0.25 =
    // 1.5 s. The swing from 10 to -10 covers twice the angle of the other turns, so it gets the
    // full d.
    tweens.CreateSequence(this)
        .Append(tweens.MoveY(t, y + strength, d / 2))
        .Append(tweens.MoveY(t, y - strength, d / 2))
        .Append(tweens.Rotate(t, glm::vec3(0, 0, 10), d / 2))
        .Append(tweens.Rotate(t, glm::vec3(0, 0, -10), d))
        .Append(tweens.Rotate(t, glm::vec3(0, 0, 0), d / 2))
        .SetLoops(-1, engine::LoopType::Restart);
}

}  // namespace farm
