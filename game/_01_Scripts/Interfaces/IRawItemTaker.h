// IRawItemTaker: a taker that harvests raw produce from beds and trees.
#pragma once

#include "_01_Scripts/Interfaces/IItemTaker.h"

namespace farm::_01_Scripts::Fields {
class Field;
}
namespace farm::_01_Scripts::Gameplay {
class ItemType;
}

namespace farm::_01_Scripts::Interfaces {

/// Role of a harvesting character (player, stocker).
class IRawItemTaker : public virtual IItemTaker {
public:
    /// Whether it wants items of this kind now; a bed gives nothing otherwise.
    virtual bool WantsToTakeThisItemType(Gameplay::ItemType* itemType) = 0;
    /// A healthy field reports the taker entering (true) or leaving (false) its area.
    virtual void EnteredField(Fields::Field* field, bool entered) = 0;
    /// Whether it accepts items at all now; a bed ignores it otherwise.
    virtual bool CanTakeItems() = 0;
    /// A blocked bed cannot give.
    virtual void CantGiveYouItems() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
