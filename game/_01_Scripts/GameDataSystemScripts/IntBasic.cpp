/*
 * Writes one fixed log line when called; Name and Value are neither read nor changed.
 */
#include "_01_Scripts/GameDataSystemScripts/IntBasic.h"

#include "engine/base/Log.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

void IntBasic::FollowThisMethid() { engine::Log::Get().Info("Successfully invoked from editor script and reflection"); }

}  // namespace farm::_01_Scripts::GameDataSystemScripts
