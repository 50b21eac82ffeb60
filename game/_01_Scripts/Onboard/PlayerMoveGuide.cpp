/*
 * Supplies empty start and update hooks that do nothing.
 */
#include "_01_Scripts/Onboard/PlayerMoveGuide.h"

namespace farm::_01_Scripts::Onboard {

void PlayerMoveGuide::Start() {}

void PlayerMoveGuide::Update() {}

}  // namespace farm::_01_Scripts::Onboard
