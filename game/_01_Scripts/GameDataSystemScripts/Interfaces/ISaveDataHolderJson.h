// How the save center saves and restores a value asset as one JSON record.
#pragma once

#include "_01_Scripts/GameDataSystemScripts/SaveDataHolder.h"

namespace farm::DataSystem {

/// A value the save center can write into, read back from and reset through its record.
class ISaveDataHolderJson {
public:
    virtual ~ISaveDataHolderJson() = default;
    virtual _01_Scripts::GameDataSystemScripts::SaveDataHolder GetMyData() = 0;
    virtual void SetMyData(_01_Scripts::GameDataSystemScripts::SaveDataHolder loadedData) = 0;
    virtual void ResetMyData() = 0;
};

}  // namespace farm::DataSystem
