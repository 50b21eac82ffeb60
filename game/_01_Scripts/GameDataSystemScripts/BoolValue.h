// A shared flag (input allowed, tutorial done, haptics on, compost used).
#pragma once

#include <string>

#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Shared bool value asset; persisted in the save file under Name when savable.
class BoolValue : public engine::DataAsset {
public:
    std::string Name;
    bool Value = false;
    /// Raised with the new value on every write through SetMyValue.
    engine::Event<bool> MyValueChanged;
    bool savable = false;
    bool defaultValue = false;
    bool resetOnEnable = false;

    bool MyValue() const { return Value; }
    /// Sets Value, raises MyValueChanged (even when unchanged) and saves when savable.
    void SetMyValue(bool value);
    /// Back to defaultValue silently: no event, nothing saved.
    void ResetMyData();

    void OnEnable() override;

private:
    void ResetAfterSceneLoad();
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
