// WriteUISimple: writes a shared integer (money, counts) into the text label on its object,
// with a fixed prefix and suffix, and keeps it current when asked to.
#pragma once

#include <string>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace engine {
class TextLabel;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
}

namespace farm::_01_Scripts::Ui {

/// A label that shows an IntValue as prefix + number + suffix.
class WriteUISimple : public engine::Component {
public:
    std::string prefix;
    std::string suffix;
    /// False: negative numbers show as 0.
    bool allowBellowZero = false;
    /// True: written once when enabled, not kept current.
    bool readOnlyOnStart = false;
    /// True: follows valueToUse's changes (unless readOnlyOnStart).
    bool useScriptableValue = false;
    /// Read whenever the label is written, so it must be set even when not followed.
    GameDataSystemScripts::IntValue* valueToUse = nullptr;
    /// Added to the value before it is shown.
    int valueOffset = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void farm::RegisterUiTypes();

    void WriteInt(int value);
    void SetText(const std::string& prefixText, const std::string& value, const std::string& suffixText);
    void MyValueChanged(int value);
    void WriteCurrentValue();

    engine::Ref<engine::TextLabel> _tmpText;
    // The asset the handler went on, so it comes off the same one whatever changed since.
    GameDataSystemScripts::IntValue* subscribedTo_ = nullptr;
};

}  // namespace farm::_01_Scripts::Ui
