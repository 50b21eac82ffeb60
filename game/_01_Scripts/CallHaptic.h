// CallHaptic: the one way gameplay asks for a vibration. It drops impulses while haptics are
// switched off and spaces them out, so bursts (money landing note by note) don't buzz.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/services/Haptics.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}

namespace farm {

/// The scene's haptics relay: light, medium and heavy impulses, rate-limited, behind a switch.
class CallHaptic : public engine::Component {
public:
    /// Shared on/off setting; true = impulses play.
    _01_Scripts::GameDataSystemScripts::BoolValue* hapticOn = nullptr;
    /// Game time (seconds) after which the next rate-limited impulse may play.
    double nextHaptic = 0;
    /// Minimum spacing of rate-limited impulses (seconds).
    static constexpr double NextHapticTime = 0.025;

    /// The relay of the loaded scene, or null when the scene has none.
    static CallHaptic* _aInstance() { return s_aInstance.Get(); }

    void HapticLight();
    void HapticMedium();
    void HapticHeavy();
    /// Plays noOfTimes medium impulses, one every 0.025 s of game time (each one rate-limited).
    void HapticMediumTimes(int noOfTimes);
    /// Plays the preset at once, ignoring the switch and the rate limit.
    void ManualHaptic(engine::HapticPreset preset);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend void farm::RegisterScriptsTypes();

    void PlayRateLimited(engine::HapticPreset preset);
    engine::Routine HapticMediumTimesDelayed(int noOfTimes);
    /// Shows or hides the relay's direct children to mirror the setting.
    void HapticOnValueChanged(bool on);

    static inline engine::Ref<CallHaptic> s_aInstance;
};

}  // namespace farm
