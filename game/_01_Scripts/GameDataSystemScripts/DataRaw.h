// The save center's whole record: one SaveDataHolder per managed value.
#pragma once

#include <string>
#include <vector>

#include "_01_Scripts/GameDataSystemScripts/SaveDataHolder.h"
#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Stored as {"saveDataHolders": [{"name": ..., "jsondata": "..."}, ...]}.
struct DataRaw {
    std::vector<SaveDataHolder> saveDataHolders;

    /// Compact JSON, fields in declaration order.
    std::string ToJson() const;
    /// Reads ToJson's form; false (with the reason in *why) for anything else.
    static bool FromJson(const std::string& text, DataRaw& out, std::string* why);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::DataRaw);
