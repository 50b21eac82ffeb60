/*
 * Stores the new text before raising MyValueChanged, so handlers that read Value see it; setting
 * equal text raises too.
 */
#include "_01_Scripts/GameDataSystemScripts/StringValue.h"

#include <utility>

namespace farm::_01_Scripts::GameDataSystemScripts {

void StringValue::SetMyValue(std::string value) {
    Value = std::move(value);
    if (MyValueChanged.HasHandlers()) MyValueChanged.Invoke(Value);
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
