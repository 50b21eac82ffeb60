// A shared piece of text; never named at run time nor persisted.
#pragma once

#include <string>

#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Shared string value asset.
class StringValue : public engine::DataAsset {
public:
    std::string Name;
    std::string Value;
    engine::Event<std::string> MyValueChanged;
    bool savable = false;      // authored only
    std::string defaultValue;  // authored only

    const std::string& MyValue() const { return Value; }
    /// Sets Value and raises MyValueChanged.
    void SetMyValue(std::string value);
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
