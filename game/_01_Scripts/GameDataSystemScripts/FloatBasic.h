// The JSON form of one float value: {"Name": ..., "Value": ...}.
#pragma once

#include <string>
#include <utility>

#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// A named float as it is written into a SaveDataHolder.
struct FloatBasic {
    std::string Name;
    float Value = 0;

    FloatBasic() = default;
    FloatBasic(std::string name, float value) : Name(std::move(name)), Value(value) {}

    /// Compact JSON with exactly the fields Name and Value, in that order.
    std::string ToJson() const;
    /// Reads ToJson's form; false (with the reason in *why) for anything else.
    static bool FromJson(const std::string& text, FloatBasic& out, std::string* why);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::FloatBasic);
