// An int field that is either a local constant or a shared IntValue.
#pragma once

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "engine/base/Event.h"
#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Record embedded in a component's configuration.
struct IntReferenceValue {
    /// Raised with the value read back after every write through SetValue.
    engine::Event<int> OnMyValuechanged;
    bool UseConstant = true;
    int ConstantValue = 0;
    IntValue* Variable = nullptr;

    /// ConstantValue, or the asset's Value field.
    int Value() const;
    /// Writes the constant, or the asset through its setter (its handlers run first).
    void SetValue(int value);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::IntReferenceValue);
