// CustomerTask: one kind of shopping task (what to buy, how many, what it pays).
#pragma once

#include <string>

#include "engine/core/Asset.h"

namespace farm::_01_Scripts::Gameplay {

class ItemType;

/// A shopping task asset; customers and the ship draw amounts from it.
class CustomerTask : public engine::DataAsset {
public:
    ItemType* itemType = nullptr;
    /// Sprite name shown over the customer and on the ship deck.
    std::string taskIcon;
    int taskMinValue = 0;
    int taskMaxValue = 0;
    /// Money paid per item.
    int taskWorth = 0;

    /// Uniform in [taskMinValue, taskMaxValue], both ends included.
    int GetRandomTaskAmount();
    int GetTaskWorth() const { return taskWorth; }
};

}  // namespace farm::_01_Scripts::Gameplay
