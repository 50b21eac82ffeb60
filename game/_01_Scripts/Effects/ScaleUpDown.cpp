/*
 * Starts one endless back-and-forth scale tween; with the default duration a full pulse takes two
 * seconds.
 */
#include "_01_Scripts/Effects/ScaleUpDown.h"

#include "engine/core/Tweens.h"
#include "engine/core/World.h"

namespace farm {

void ScaleUpDown::Start() {
    engine::Tweens(world())
        .Scale(transform(), glm::vec3(scaleAmount), duration)
        .SetEase(easeType)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace farm
