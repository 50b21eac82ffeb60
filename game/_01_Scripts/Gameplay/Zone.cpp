/*
 * Tracks one item through growth, readiness and removal, keeping the item reference and the two
 * flags in step.
 */
#include "_01_Scripts/Gameplay/Zone.h"

#include <glm/glm.hpp>

#include "engine/core/Tweens.h"

#include "_01_Scripts/Gameplay/Item.h"

namespace farm::_01_Scripts::Gameplay {

void Zone::GrowItemOnZone(Item* itemToGrow, float growTime, engine::Ease growEase) {
    if (!itemToGrow) return;
    engine::Transform& t = itemToGrow->transform();
    const glm::vec3 target = t.localScale();
    // The full scale has to be read before this line, or the growth would end at zero.
    t.SetLocalScale(glm::vec3(0));
    _itemOnZone = itemToGrow;
    _isZoneOccupied = true;
    _isItemReady = false;
    // The bed kills this growth if it goes away first, so `this` outlives the tween.
    engine::Ref<Item> grown(itemToGrow);
    engine::Tweens(itemToGrow->world()).Scale(t, target, growTime).SetEase(growEase).OnComplete([this, grown] {
        // An item taken out or replaced while growing must not mark the spot ready.
        if (grown && _itemOnZone == grown.Get()) _isItemReady = true;
    });
}

void Zone::AddItemToZoneInstantly(Item* item) {
    _itemOnZone = item;
    _isItemReady = true;
    _isZoneOccupied = true;
}

// Does not check readiness; CanGetItemFromZone does that.
Item* Zone::TakeItemFromZone() {
    Item* item = _itemOnZone.Get();
    _itemOnZone = nullptr;
    _isItemReady = false;
    _isZoneOccupied = false;
    return item;
}

}  // namespace farm::_01_Scripts::Gameplay
