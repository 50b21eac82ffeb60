// One value's saved record inside the save center's JSON: its name and its own JSON text.
#pragma once

#include <string>
#include <utility>

#include "engine/core/content/TypeRegistry.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// A value's name and the JSON text of its record.
struct SaveDataHolder {
    std::string name;
    std::string jsondata;

    SaveDataHolder() = default;
    SaveDataHolder(std::string name_, std::string jsondata_) : name(std::move(name_)), jsondata(std::move(jsondata_)) {}
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts

// Nested in content as a plain record.
ENGINE_RECORD(farm::_01_Scripts::GameDataSystemScripts::SaveDataHolder);
