// IGroceryItemTaker: a taker that buys from a shelf (the customer).
#pragma once

#include "_01_Scripts/Interfaces/IItemTaker.h"

namespace farm::_01_Scripts::Gameplay {
class ItemType;
}

namespace farm::_01_Scripts::Interfaces {

/// Role of a shopping character.
class IGroceryItemTaker : public virtual IItemTaker {
public:
    /// The kind of item its task asks for.
    virtual Gameplay::ItemType* GetMyItemType() const = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
