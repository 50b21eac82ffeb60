#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

#include <limits>

#include "engine/core/Persistence.h"
#include "engine/core/SavedValues.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

namespace {
// Saturate instead of wrapping: money that overflows must not turn negative.
int SaturatingAdd(int a, long long b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
}  // namespace

void IntValue::SetMyValue(int value) {
    Value = value;
    if (MyValueChanged.HasHandlers()) MyValueChanged.Invoke(value);
    if (savable) world().Service<engine::Persistence>().db().SaveInt(Name, value);
}

void IntValue::AutoIncreaseByOne() { SetMyValue(SaturatingAdd(Value, 1)); }
void IntValue::AddAmount(int amount) { SetMyValue(SaturatingAdd(Value, amount)); }
void IntValue::SubtractAmount(int amount) { SetMyValue(SaturatingAdd(Value, -static_cast<long long>(amount))); }
void IntValue::ResetMyData() { SetMyValue(defaultValue); }

void IntValue::OnEnable() {
    Name = assetName();
    Value = defaultValue;
    if (savable) {
        engine::FieldRange range;
        if (savedMin > std::numeric_limits<int>::min()) range.min = savedMin;
        if (savedMax < std::numeric_limits<int>::max()) range.max = savedMax;
        // A value with nothing saved starts in range too, whatever its default says.
        const int fallback = static_cast<int>(engine::NearestInRange(range, defaultValue));
        Value =
            engine::RestoreInt(world().Service<engine::Persistence>().db(), Name, range, std::nullopt, fallback).value;
    }
    // Assets outlive scenes, so this stays registered for the whole run.
    if (resetOnEnable) world().OnSceneLoaded.Add(this, &IntValue::ResetAfterSceneLoad);
}

void IntValue::ResetAfterSceneLoad() { SetMyValue(defaultValue); }

}  // namespace farm::_01_Scripts::GameDataSystemScripts
