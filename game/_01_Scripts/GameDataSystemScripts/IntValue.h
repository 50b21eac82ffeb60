// A shared integer (money, capacity, counts, levels) that several components reference.
#pragma once

#include <limits>
#include <string>

#include "engine/base/Event.h"
#include "engine/core/Asset.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Shared int value asset; persisted in the save file under Name when savable.
class IntValue : public engine::DataAsset {
public:
    std::string Name;
    int Value = 0;
    /// Raised with the new value on every write through SetMyValue.
    engine::Event<int> MyValueChanged;
    bool savable = false;
    int defaultValue = 0;
    bool resetOnEnable = false;
    bool useEditorHelp = false;
    /// The values a save may bring back for it (money never below 0, a level within its
    /// zone's levels); any other is damage and the nearest of them is used.
    int savedMin = std::numeric_limits<int>::min();
    int savedMax = std::numeric_limits<int>::max();

    int MyValue() const { return Value; }
    /// Sets Value, raises MyValueChanged (even when unchanged) and saves when savable.
    void SetMyValue(int value);

    void AutoIncreaseByOne();
    void AddAmount(int amount);
    void SubtractAmount(int amount);
    /// A full write of defaultValue (raises and saves).
    void ResetMyData();

    void OnEnable() override;

private:
    void ResetAfterSceneLoad();
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
