#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"

#include "_01_Scripts/AnalyticsZorly.h"
#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"

namespace farm {

// The components that sit directly in _01_Scripts.
void RegisterScriptsTypes() {
    engine::Register<CallHaptic>("CallHaptic")
        .Field("hapticOn", &CallHaptic::hapticOn)
        .Field("nextHaptic", &CallHaptic::nextHaptic)
        .Method("HapticLight", &CallHaptic::HapticLight)
        .Method("HapticMedium", &CallHaptic::HapticMedium)
        .Method("HapticHeavy", &CallHaptic::HapticHeavy)
        .Method("HapticMediumTimes", &CallHaptic::HapticMediumTimes)
        .Method("ManualHaptic", &CallHaptic::ManualHaptic);

    engine::Register<AnalyticsZorly>("AnalyticsZorly")
        .Field("onboardDone", &AnalyticsZorly::onboardDone)
        .Field("_unlockLevel", &AnalyticsZorly::_unlockLevel)
        .Field("_tutorialStepLevel", &AnalyticsZorly::_tutorialStepLevel)
        .Method("UnlockerUnlocked", &AnalyticsZorly::UnlockerUnlocked)
        .Method("OnTutorialStepCompleted", &AnalyticsZorly::OnTutorialStepCompleted);
}

}  // namespace farm
