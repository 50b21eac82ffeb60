/*
 * Picks the source by UseConstant on each call. With UseConstant false and no Variable, Value
 * gives 0 and SetValue logs a warning and changes nothing.
 */
#include "_01_Scripts/GameDataSystemScripts/FloatReferenceValue.h"

#include "engine/base/Log.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

float FloatReferenceValue::Value() const {
    if (UseConstant) return ConstantValue;
    return Variable ? Variable->Value : 0.0f;
}

void FloatReferenceValue::SetValue(float value) {
    if (UseConstant)
        ConstantValue = value;
    else if (Variable)
        Variable->SetMyValue(value);
    else
        engine::Log::Get().Warning("FloatReferenceValue: no Variable to write to; value dropped");
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
