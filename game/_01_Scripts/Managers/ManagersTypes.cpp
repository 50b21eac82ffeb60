#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/PlayCamera.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Managers/ProgressionUnlockerManager.h"

ENGINE_RECORD(farm::_01_Scripts::Managers::ProgressionUnlockerManager::UnlockerEvent);

namespace farm {

// One block per manager, in the order of the store's subsystems.
void RegisterManagersTypes() {
    using namespace farm::_01_Scripts::Managers;

    engine::Register<ProgressionUnlockerManager::UnlockerEvent>("UnlockerEvent")
        .Field("unlocker", &ProgressionUnlockerManager::UnlockerEvent::unlocker)
        .Field("toActivateOnUnlockerUnlocked",
               &ProgressionUnlockerManager::UnlockerEvent::toActivateOnUnlockerUnlocked);
    engine::Register<ProgressionUnlockerManager>("ProgressionUnlockerManager")
        .Field("currentPlayCam", &ProgressionUnlockerManager::currentPlayCam)
        .Field("canUseInput", &ProgressionUnlockerManager::canUseInput)
        .Field("_originalFollow", &ProgressionUnlockerManager::_originalFollow)
        .Field("initialCamDelay", &ProgressionUnlockerManager::initialCamDelay)
        .Field("camWaitTime", &ProgressionUnlockerManager::camWaitTime)
        .Field("useCamShowcase", &ProgressionUnlockerManager::useCamShowcase)
        .Field("unlockerEvents", &ProgressionUnlockerManager::unlockerEvents);
}

}  // namespace farm
