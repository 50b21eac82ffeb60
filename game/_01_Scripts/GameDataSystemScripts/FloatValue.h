// A shared float kept in the settings store and in the save center's JSON record.
#pragma once

#include <string>
#include <utility>

#include "_01_Scripts/GameDataSystemScripts/Interfaces/ISaveDataHolderJson.h"
#include "_01_Scripts/GameDataSystemScripts/SaveDataHolder.h"
#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Shared float value asset; savable means the settings store, flushed on every write.
class FloatValue : public engine::DataAsset, public DataSystem::ISaveDataHolderJson {
public:
    std::string Name;
    float Value = 0;
    /// Raised with the new value on every write through SetMyValue.
    engine::Event<float> MyValueChanged;
    bool savable = false;
    float defaultValue = 0;
    bool resetOnEnable = false;

    /// When savable, what the settings store holds under Name (defaultValue if absent);
    /// otherwise Value.
    float MyValue() const;
    /// Sets Value, raises MyValueChanged, and when savable stores and flushes at once.
    void SetMyValue(float value);

    std::pair<std::string, float> GetSavableData() const { return {Name, Value}; }
    /// A full write of the pair's value when the pair is for this value; `reset` is unused.
    void SetSavable(const std::pair<std::string, float>& data, bool reset);

    SaveDataHolder GetMyData() override;
    /// Takes Value from a FloatBasic record silently (no event, nothing stored).
    void SetMyData(SaveDataHolder loadedData) override;
    /// Back to defaultValue silently.
    void ResetMyData() override;

    void OnEnable() override;

private:
    void ResetAfterSceneLoad();
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
