/*
 * Makes the tutorial components known to the engine's type registry under string names.
 * OnboardManager is registered with its public references, timings, saved flags and step event,
 * plus four of its private references, which this function can reach because the class befriends
 * it. The running state (the tutorial customer, the watched carrier and the showcase count) is not
 * registered, so it stays out of the registry's view. PlayerMoveGuide and CustomerExitFinder are
 * registered by name alone.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/PlayCamera.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Onboard/CustomerExitFinder.h"
#include "_01_Scripts/Onboard/OnboardManager.h"
#include "_01_Scripts/Onboard/PlayerMoveGuide.h"

namespace farm {

// The tutorials and their scene placeholders.
void RegisterOnboardTypes() {
    using namespace farm::_01_Scripts::Onboard;

    // Each string is the key its member is registered under, so renaming a member in C++ leaves
    // the key as it was, while editing the string changes the key. The two delays carry a lower
    // bound of 0, since a negative number of seconds has no meaning for a showcase.
    engine::Register<OnboardManager>("OnboardManager")
        .Field("canUseInput", &OnboardManager::canUseInput)
        .Field("onboardDone", &OnboardManager::onboardDone)
        .Field("playerMovedOnce", &OnboardManager::playerMovedOnce)
        .Field("playerMoveCanvas", &OnboardManager::playerMoveCanvas)
        .Field("_playerCached", &OnboardManager::_playerCached)
        .Field("_originalFollow", &OnboardManager::_originalFollow)
        .Field("arrowForStep1", &OnboardManager::arrowForStep1)
        .Field("fieldToUnlock", &OnboardManager::fieldToUnlock)
        .Field("currentPlayCam", &OnboardManager::currentPlayCam)
        .Field("initialCamDelay", &OnboardManager::initialCamDelay, engine::FieldRange::AtLeast(0))
        .Field("customerFollowTime", &OnboardManager::customerFollowTime, engine::FieldRange::AtLeast(0))
        .Field("arrowsForStep3", &OnboardManager::arrowsForStep3)
        .Field("arrowForStep4", &OnboardManager::arrowForStep4)
        .Field("arrowForStep5", &OnboardManager::arrowForStep5)
        .Field("arrowsForStep6", &OnboardManager::arrowsForStep6)
        .Field("tree", &OnboardManager::tree)
        .Field("unlockerForStep6", &OnboardManager::unlockerForStep6)
        .Field("sprayerOnboardDone", &OnboardManager::sprayerOnboardDone)
        .Field("sprayerUnlocker", &OnboardManager::sprayerUnlocker)
        .Field("arrowForSprayer", &OnboardManager::arrowForSprayer)
        .Field("arrowForPoisonedField", &OnboardManager::arrowForPoisonedField)
        .Field("OnTutorialStepCompleted", &OnboardManager::OnTutorialStepCompleted)
        .Field("_poisonedField", &OnboardManager::_poisonedField)
        .Field("_sprayerSpot", &OnboardManager::_sprayerSpot);
    // No fields follow, so the name is all the registry holds for these two.
    engine::Register<PlayerMoveGuide>("PlayerMoveGuide");
    engine::Register<CustomerExitFinder>("CustomerExitFinder");
}

}  // namespace farm
