/*
 * Stores a shared vector before telling its handlers; enabling copies the asset name and, unless
 * savable, zeroes Value without raising MyValueChanged.
 */
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

void Vector3Value::SetMyValue(glm::vec3 value) {
    Value = value;
    if (MyValueChanged.HasHandlers()) MyValueChanged.Invoke(value);
}

void Vector3Value::SetName() { Name = assetName(); }

void Vector3Value::OnEnable() {
    SetName();
    if (!savable) Value = glm::vec3(0);
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
