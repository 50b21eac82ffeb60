/*
 * Decides at start between a first-run reset and a load, using a marker in the settings store.
 * Saving turns the listed values into one JSON text, and loading hands its records back by
 * position, so the order of dataContainers is part of the save format. A load that finds no text,
 * or unusable text, saves the current values instead.
 */
#include "_01_Scripts/GameDataSystemScripts/DataCenter.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

namespace {
constexpr const char* kJsonDataKey = "JsonData";
}  // namespace

std::vector<DataSystem::ISaveDataHolderJson*> DataCenter::Containers() {
    std::vector<DataSystem::ISaveDataHolderJson*> out;
    for (size_t i = 0; i < dataContainers.size(); ++i) {
        engine::DataAsset* asset = dataContainers[i];
        // The cast gives null both for an empty slot and for an asset without the interface; the
        // warning tells the two apart.
        if (auto* holder = dynamic_cast<DataSystem::ISaveDataHolderJson*>(asset)) {
            // Skipped entries leave no gap: if slot 1 of 3 is empty, slot 2 becomes position 1.
            // Saving and loading both go through this list, so their positions agree.
            out.push_back(holder);
        } else if (!warnedAboutContainers_) {
            engine::Log::Get().Warning(
                "DataCenter on \"" + gameObject()->Path() + "\": dataContainers[" + std::to_string(i) + "] " +
                (asset ? "\"" + asset->assetName() + "\" cannot be saved" : "is empty") + "; skipped");
        }
    }
    // Set after the loop, so the first pass reports every bad entry and later passes stay quiet.
    warnedAboutContainers_ = true;
    return out;
}

void DataCenter::Awake() {
    engine::SaveDatabase& db = world().Service<engine::Persistence>().db();
    if (db.GetInt(kFreshBuildKey, 0) != 0) {
        LoadUsingSaveDataHolder();
    } else {
        ResetData();
        // Written after ResetData, which clears the settings store and would take the marker with
        // it.
        db.SetInt(kFreshBuildKey, 1);
    }
}

void DataCenter::ResetData() {
    for (DataSystem::ISaveDataHolderJson* c : Containers()) c->ResetMyData();
    // Sits between the reset and the save: a record saved before the erase would be lost with the
    // rest.
    world().Service<engine::Persistence>().db().DeleteAllSettings();
    SaveUsingSaveDataHolder();
}

void DataCenter::SaveUsingSaveDataHolder() {
    // Starts empty, or the records of earlier saves would pile up in front of the new ones.
    rawData = DataRaw{};
    for (DataSystem::ISaveDataHolderJson* c : Containers()) rawData.saveDataHolders.push_back(c->GetMyData());
    world().Service<engine::Persistence>().db().SetString(kJsonDataKey, rawData.ToJson());
}

void DataCenter::LoadUsingSaveDataHolder() {
    const std::string text = world().Service<engine::Persistence>().db().GetString(kJsonDataKey, "");
    if (text.empty()) {
        SaveUsingSaveDataHolder();
        return;
    }
    DataRaw loaded;
    std::string why;
    if (!DataRaw::FromJson(text, loaded, &why)) {
        // Damaged save: start over from what the values hold now rather than fail to load.
        engine::Log::Get().Warning(std::string("Saved \"") + kJsonDataKey + "\" is unusable (" + why +
                                   "); saving the current values instead");
        SaveUsingSaveDataHolder();
        return;
    }
    const std::vector<DataSystem::ISaveDataHolderJson*> containers = Containers();
    const std::vector<SaveDataHolder>& records = loaded.saveDataHolders;
    // With equal lengths a record is used only if its name matches the container at the same
    // position: a save of A, B read into a list of B, A changes neither. With unequal lengths
    // names are not compared, and for three containers and two records the third keeps its value.
    if (containers.size() == records.size()) {
        for (size_t i = 0; i < containers.size(); ++i)
            if (containers[i]->GetMyData().name == records[i].name) containers[i]->SetMyData(records[i]);
    } else {
        // The list changed length since the save: hand records over by position.
        for (size_t i = 0; i < containers.size() && i < records.size(); ++i) containers[i]->SetMyData(records[i]);
    }
}

}  // namespace farm::_01_Scripts::GameDataSystemScripts
