// Zone: one growing spot of a produce bed, holding at most one item while it grows and
// until it is handed out.
#pragma once

#include "engine/base/Object.h"
#include "engine/tween/Ease.h"

namespace farm::_01_Scripts::Gameplay {

class Item;

/// A bed's growing spot: empty, occupied and growing, or occupied and ready.
struct Zone {
    engine::Ref<Item> _itemOnZone;
    bool _isItemReady = false;
    bool _isZoneOccupied = false;

    /// Takes the item in at zero scale and grows it back to its own scale over growTime
    /// seconds; the spot is ready when the growth ends.
    void GrowItemOnZone(Item* itemToGrow, float growTime, engine::Ease growEase);
    /// Takes the item in, ready at once.
    void AddItemToZoneInstantly(Item* item);
    /// Occupied and ready.
    bool CanGetItemFromZone() const { return _isZoneOccupied && _isItemReady; }
    /// Hands the item out and empties the spot (null if the item was destroyed meanwhile).
    Item* TakeItemFromZone();
    bool IsZoneOccupied() const { return _isZoneOccupied; }
};

}  // namespace farm::_01_Scripts::Gameplay
