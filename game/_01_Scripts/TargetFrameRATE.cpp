/*
 * Asks the world for 60 frames per second at start.
 */
#include "_01_Scripts/TargetFrameRATE.h"

#include "engine/core/World.h"

namespace farm {

void TargetFrameRATE::Start() { world().SetTargetFrameRate(60); }

}  // namespace farm
