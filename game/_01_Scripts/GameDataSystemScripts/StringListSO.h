// A list of strings for scene wiring.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Holds `values` for content to point at.
class StringListSO : public engine::DataAsset {
public:
    std::vector<std::string> values;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
