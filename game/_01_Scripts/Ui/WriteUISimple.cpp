/*
 * Turns a shared integer into label text: the value plus an offset, clamped, then wrapped in
 * prefix and suffix. Awake finds the label before OnEnable subscribes and writes once; later
 * changes arrive through MyValueChanged and take the same path.
 */
#include "_01_Scripts/Ui/WriteUISimple.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

namespace farm::_01_Scripts::Ui {

void WriteUISimple::Awake() {
    _tmpText = GetComponent<engine::TextLabel>();
    if (valueToUse) world().assets().Use(valueToUse);
}

void WriteUISimple::OnEnable() {
    // The event is followed only if asked for, but the write below happens on every enable, so a
    // label that was disabled catches up.
    if (useScriptableValue && !readOnlyOnStart && valueToUse) {
        valueToUse->MyValueChanged.Add(this, &WriteUISimple::MyValueChanged);
        subscribedTo_ = valueToUse;
    }
    WriteCurrentValue();
}

void WriteUISimple::OnDisable() {
    if (subscribedTo_) subscribedTo_->MyValueChanged.Remove(this, &WriteUISimple::MyValueChanged);
    subscribedTo_ = nullptr;
}

void WriteUISimple::MyValueChanged(int) {
    // Read again: the asset's value is the truth, whatever the event carried.
    WriteCurrentValue();
}

void WriteUISimple::WriteCurrentValue() {
    if (!valueToUse) {
        engine::Log::Get().Warning(gameObject()->Path() +
                                   ": WriteUISimple has no valueToUse; the label is left as it is");
        return;
    }
    // Widened so a huge offset saturates instead of wrapping round.
    const int64_t sum = static_cast<int64_t>(valueToUse->Value) + valueOffset;
    // A value of 2147483647 with offset 1 sums to 2147483648 and shows as 2147483647.
    WriteInt(static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX)));
}

void WriteUISimple::WriteInt(int value) {
    // The floor applies after the offset: value 3 with offset -5 gives -2, shown as 0 unless
    // negatives are allowed.
    if (value < 0 && !allowBellowZero) value = 0;
    SetText(prefix, std::to_string(value), suffix);
}

void WriteUISimple::SetText(const std::string& prefixText, const std::string& value, const std::string& suffixText) {
    if (engine::TextLabel* label = _tmpText.Get()) label->SetText(prefixText + value + suffixText);
}

}  // namespace farm::_01_Scripts::Ui
