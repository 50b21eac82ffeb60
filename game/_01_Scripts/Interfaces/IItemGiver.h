// IItemGiver: a character that hands its carried items to a station (shelf, trash can,
// item-paid tile, ship deck).
#pragma once

namespace engine {
class Transform;
}
namespace farm::_01_Scripts::Gameplay {
class Item;
class ItemType;
}  // namespace farm::_01_Scripts::Gameplay

namespace farm::_01_Scripts::Interfaces {

/// Role of a character whose carrier stations may take items from.
class IItemGiver {
public:
    virtual ~IItemGiver() = default;

    /// The station has taken all it will take this visit.
    virtual void FinishedGiving() = 0;
    /// The trash can has emptied the giver's carrier.
    virtual void FinishedTrashing() = 0;
    /// Close the gaps left in the stack after a station pulled items out.
    virtual void ReorderItemsPositions() = 0;
    /// Items counted in the carrier, including those still flying into it.
    virtual int GetCurrentAmountOfCarryingItems() = 0;
    /// Removes and returns the topmost arrived item of that kind, or null.
    virtual Gameplay::Item* GetLastValidItem(Gameplay::ItemType* itemType) = 0;
    /// Removes and returns the topmost arrived item of any kind, or null.
    virtual Gameplay::Item* GetLastItem() = 0;
    /// Whether the giver may give now (the player only while standing still).
    virtual bool CanGiveItem() = 0;
    /// Tells givers apart and is where item flights start.
    virtual engine::Transform* GetMyTransform() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
