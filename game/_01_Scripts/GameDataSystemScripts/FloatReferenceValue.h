// A float field that is either a local constant or a shared FloatValue.
#pragma once

#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"
#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Record embedded in a component's configuration.
struct FloatReferenceValue {
    bool UseConstant = true;
    float ConstantValue = 0;
    FloatValue* Variable = nullptr;

    /// ConstantValue, or the asset's Value field (not the settings store).
    float Value() const;
    /// Writes the constant, or the asset through its setter.
    void SetValue(float value);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::FloatReferenceValue);
