/*
 * Passes vibration requests through a shared switch and a minimum gap in game time before they
 * reach the haptics service. The three strengths and the repeated impulse share one gate, so a
 * light impulse can block a heavy one that follows too soon; ManualHaptic bypasses it. The same
 * switch shows or hides the child objects.
 */
#include "_01_Scripts/CallHaptic.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"

namespace farm {

namespace {
// Game times are sums of frame lengths; an impulse requested "exactly" NextHapticTime
// later must not slip through on a rounding error.
constexpr double kTimeTolerance = 1e-9;
}  // namespace

void CallHaptic::Awake() {
    s_aInstance = this;
    if (hapticOn) {
        world().assets().Use(hapticOn);
    } else {
        engine::Log::Get().Warning(gameObject()->Path() + ": CallHaptic has no hapticOn; impulses always play");
    }
}

void CallHaptic::OnEnable() {
    if (hapticOn) hapticOn->MyValueChanged.Add(this, &CallHaptic::HapticOnValueChanged);
}

void CallHaptic::OnDisable() {
    if (hapticOn) hapticOn->MyValueChanged.Remove(this, &CallHaptic::HapticOnValueChanged);
}

void CallHaptic::Start() {
    // The children take the switch's present value here instead of waiting for its next change.
    if (hapticOn) HapticOnValueChanged(hapticOn->Value);
}

void CallHaptic::HapticLight() { PlayRateLimited(engine::HapticPreset::LightImpact); }
void CallHaptic::HapticMedium() { PlayRateLimited(engine::HapticPreset::MediumImpact); }
void CallHaptic::HapticHeavy() { PlayRateLimited(engine::HapticPreset::HeavyImpact); }

void CallHaptic::PlayRateLimited(engine::HapticPreset preset) {
    if (hapticOn && !hapticOn->Value) return;
    const double now = world().time();
    // An impulse played at 1.000 s moves the mark to 1.025 s, so a request at 1.010 s is lost and
    // one at 1.030 s plays. Dropped requests leave the mark alone and cannot extend the silence.
    if (now <= nextHaptic + kTimeTolerance) return;  // dropped, never queued
    nextHaptic = now + NextHapticTime;
    world().Service<engine::Haptics>().Play(preset);
}

void CallHaptic::HapticMediumTimes(int noOfTimes) { StartRoutine(HapticMediumTimesDelayed(noOfTimes)); }

engine::Routine CallHaptic::HapticMediumTimesDelayed(int noOfTimes) {
    for (int i = 0; i < noOfTimes; ++i) {
        HapticMedium();
        co_await engine::WaitSeconds{static_cast<float>(NextHapticTime)};
    }
}

void CallHaptic::ManualHaptic(engine::HapticPreset preset) { world().Service<engine::Haptics>().Play(preset); }

void CallHaptic::HapticOnValueChanged(bool on) {
    engine::GameObject* self = gameObject();
    for (size_t i = 0; i < self->childCount(); ++i) self->GetChild(i)->SetActive(on);
}

}  // namespace farm
