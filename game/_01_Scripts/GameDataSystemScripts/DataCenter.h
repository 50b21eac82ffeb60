// The save center of the first scene: on load it either does the first-run reset or
// hands each managed value its record from the settings store's "JsonData".
#pragma once

#include <vector>

#include "_01_Scripts/GameDataSystemScripts/DataRaw.h"
#include "_01_Scripts/GameDataSystemScripts/Interfaces/ISaveDataHolderJson.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace farm::_01_Scripts::GameDataSystemScripts {

/// Save center component; runs its start-up sequence once, when loaded.
class DataCenter : public engine::Component {
public:
    /// Managed values, each holding its data through ISaveDataHolderJson.
    std::vector<engine::DataAsset*> dataContainers;
    /// The record built by the last save.
    DataRaw rawData;
    bool FRESHBUILD = false;  // unused: the first-run marker lives in the settings store
    /// The settings-store key of that marker: once set, a start is not a first run (whose
    /// reset clears the settings store).
    static constexpr const char* kFreshBuildKey = "FRESHBUILD";

    /// Builds a new record from every container and stores it under "JsonData".
    void SaveUsingSaveDataHolder();
    /// Reads "JsonData" and hands each stored record back to its container.
    void LoadUsingSaveDataHolder();
    /// Resets every container, erases the settings store, then saves.
    void ResetData();
    void SetDataCenter() {}

    void Awake() override;

private:
    /// The containers that can hold data, in list order (others warned about once).
    std::vector<DataSystem::ISaveDataHolderJson*> Containers();

    bool warnedAboutContainers_ = false;
};

}  // namespace farm::_01_Scripts::GameDataSystemScripts
