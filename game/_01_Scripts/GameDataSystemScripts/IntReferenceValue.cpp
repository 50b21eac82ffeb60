/*
 * Routes reads and writes to the constant or the shared IntValue by UseConstant, then raises its
 * own event after a successful write.
 */
#include "_01_Scripts/GameDataSystemScripts/IntReferenceValue.h"

#include "engine/base/Log.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

int IntReferenceValue::Value() const {
    if (UseConstant) return ConstantValue;
    return Variable ? Variable->Value : 0;
}

void IntReferenceValue::SetValue(int value) {
    if (UseConstant) {
        ConstantValue = value;
    } else if (Variable) {
        Variable->SetMyValue(value);
    } else {
        engine::Log::Get().Warning("IntReferenceValue: no Variable to write to; value " + std::to_string(value) +
                                   " dropped");
        return;
    }
    // Reads the value back because the asset's handlers may have changed it: write 5, a handler
    // sets 3, and 3 is raised here.
    if (OnMyValuechanged.HasHandlers()) OnMyValuechanged.Invoke(Value());
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
