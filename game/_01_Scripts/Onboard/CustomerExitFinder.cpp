/*
 * Defines start and per-frame hooks that do nothing.
 */
#include "_01_Scripts/Onboard/CustomerExitFinder.h"

namespace farm::_01_Scripts::Onboard {

void CustomerExitFinder::Start() {}

void CustomerExitFinder::Update() {}

}  // namespace farm::_01_Scripts::Onboard
