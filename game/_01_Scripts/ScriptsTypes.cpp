/*
 * Registers the components for haptics, sounds, analytics and frame rate with the engine's type
 * registry. Fields and methods are each bound to a string key, so they can be looked up by name
 * rather than through a C++ reference. Nothing runs here beyond the registration itself.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"

#include "_01_Scripts/AnalyticsZorly.h"
#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/TargetFrameRATE.h"

namespace farm {

// The components that sit directly in _01_Scripts.
void RegisterScriptsTypes() {
    // The methods are registered by name as well as the fields, so the strings must keep matching
    // whatever refers to them.
    engine::Register<CallHaptic>("CallHaptic")
        .Field("hapticOn", &CallHaptic::hapticOn)
        .Field("nextHaptic", &CallHaptic::nextHaptic)
        .Method("HapticLight", &CallHaptic::HapticLight)
        .Method("HapticMedium", &CallHaptic::HapticMedium)
        .Method("HapticHeavy", &CallHaptic::HapticHeavy)
        .Method("HapticMediumTimes", &CallHaptic::HapticMediumTimes)
        .Method("ManualHaptic", &CallHaptic::ManualHaptic);

    // Fields only: no method of this component is registered, so a sound added as a new member
    // needs its own line here to be known by name.
    engine::Register<CallSound>("CallSound")
        .Field("itemPickup", &CallSound::itemPickup)
        .Field("itemPlaced", &CallSound::itemPlaced)
        .Field("itemTrashed", &CallSound::itemTrashed)
        .Field("coinDrop", &CallSound::coinDrop)
        .Field("coinCollect", &CallSound::coinCollect)
        .Field("coinPay", &CallSound::coinPay)
        .Field("customerHappy", &CallSound::customerHappy)
        .Field("treeChop", &CallSound::treeChop)
        .Field("plantHarvested", &CallSound::plantHarvested)
        .Field("sprayerSpraying", &CallSound::sprayerSpraying)
        .Field("fieldPoisoned", &CallSound::fieldPoisoned)
        .Field("fieldCured", &CallSound::fieldCured)
        .Field("shipArriving", &CallSound::shipArriving)
        .Field("shipReward", &CallSound::shipReward)
        .Field("music", &CallSound::music);

    // Two fields and two methods; the method keys equal the C++ names.
    engine::Register<AnalyticsZorly>("AnalyticsZorly")
        .Field("onboardDone", &AnalyticsZorly::onboardDone)
        .Field("_unlockLevel", &AnalyticsZorly::_unlockLevel)
        .Field("_tutorialStepLevel", &AnalyticsZorly::_tutorialStepLevel)
        .Method("UnlockerUnlocked", &AnalyticsZorly::UnlockerUnlocked)
        .Method("OnTutorialStepCompleted", &AnalyticsZorly::OnTutorialStepCompleted);

    // Has no settings: the rate is fixed in its Start.
    engine::Register<TargetFrameRATE>("TargetFrameRATE");
}

}  // namespace farm
