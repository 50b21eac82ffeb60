#include "_01_Scripts/Gameplay/CustomerTask.h"

#include <limits>

#include "engine/core/World.h"

namespace farm::_01_Scripts::Gameplay {

int CustomerTask::GetRandomTaskAmount() {
    // The generator's upper bound is exclusive; avoid overflowing it at the int limit.
    const int upper = taskMaxValue == std::numeric_limits<int>::max() ? taskMaxValue : taskMaxValue + 1;
    return world().random().Range(taskMinValue, upper);
}

}  // namespace farm::_01_Scripts::Gameplay
