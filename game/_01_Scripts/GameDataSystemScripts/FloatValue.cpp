/*
 * Keeps a float in memory as Value and, when savable, also in the settings store under Name.
 * OnEnable sets Name, the key for later store access, so it has to run before the value is used.
 * SetMyValue writes both places, while SetMyData and the resets touch Value alone, so MyValue of a
 * savable value can then still return the stored number.
 */
#include "_01_Scripts/GameDataSystemScripts/FloatValue.h"

#include "_01_Scripts/GameDataSystemScripts/FloatBasic.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/SavedValues.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

float FloatValue::MyValue() const {
    if (!savable) return Value;
    return world().Service<engine::Persistence>().db().GetFloat(Name, defaultValue);
}

void FloatValue::SetMyValue(float value) {
    Value = value;
    // Handlers run before the store is written, so one that calls MyValue on a savable value still
    // gets the previous number.
    if (MyValueChanged.HasHandlers()) MyValueChanged.Invoke(value);
    if (savable) {
        engine::SaveDatabase& db = world().Service<engine::Persistence>().db();
        db.SetFloat(Name, value);
        db.FlushSettings();
    }
}

void FloatValue::SetSavable(const std::pair<std::string, float>& data, bool /*reset*/) {
    if (data.first == Name) SetMyValue(data.second);
}

SaveDataHolder FloatValue::GetMyData() { return SaveDataHolder(Name, FloatBasic(Name, Value).ToJson()); }

void FloatValue::SetMyData(SaveDataHolder loadedData) {
    engine::Log::Get().Info("Float value: " + loadedData.jsondata);
    FloatBasic record;
    std::string why;
    if (!FloatBasic::FromJson(loadedData.jsondata, record, &why)) {
        // A damaged record must not wipe the value: keep what we have.
        engine::Log::Get().Warning("Float value \"" + Name + "\": saved record is unusable (" + why + "); keeping " +
                                   std::to_string(Value));
        return;
    }
    Value = record.Value;
}

void FloatValue::ResetMyData() { Value = defaultValue; }

void FloatValue::OnEnable() {
    // Replaces whatever Name content supplied, so renaming the asset also changes its key in the
    // store.
    Name = assetName();
    Value = savable ? engine::RestoreSettingFloat(world().Service<engine::Persistence>().db(), Name, defaultValue)
                    : defaultValue;
    if (resetOnEnable) world().OnSceneLoaded.Add(this, &FloatValue::ResetAfterSceneLoad);
}

void FloatValue::ResetAfterSceneLoad() { Value = defaultValue; }

}  // namespace farm::_01_Scripts::GameDataSystemScripts
