/*
 * Gives a shared flag its value when the asset is enabled, from the save database or from the
 * default, and passes later writes on to listeners and to the database.
 */
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"

#include "engine/core/Persistence.h"
#include "engine/core/SavedValues.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

void BoolValue::SetMyValue(bool value) {
    // Stored before the event is raised, so a handler that reads MyValue already gets the new
    // value.
    Value = value;
    if (MyValueChanged.HasHandlers()) MyValueChanged.Invoke(value);
    if (savable) world().Service<engine::Persistence>().db().SaveBool(Name, value);
}

void BoolValue::ResetMyData() { Value = defaultValue; }

void BoolValue::OnEnable() {
    // Has to come before the restore, which uses it as the key; a renamed asset therefore looks
    // under a new key.
    Name = assetName();
    Value = savable ? engine::RestoreBool(world().Service<engine::Persistence>().db(), Name, defaultValue).value
                    : defaultValue;
    // With this set, a restored value lasts only until the next scene load puts the default back.
    if (resetOnEnable) world().OnSceneLoaded.Add(this, &BoolValue::ResetAfterSceneLoad);
}

// Silent on purpose: a saved flag keeps its stored value until it is next written.
void BoolValue::ResetAfterSceneLoad() { Value = defaultValue; }

}  // namespace farm::_01_Scripts::GameDataSystemScripts
