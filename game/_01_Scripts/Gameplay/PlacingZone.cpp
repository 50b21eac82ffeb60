/*
 * Stocks a shelf from visiting givers and hands its items to an assigned customer, with both sides
 * sharing one list of placed items and its counts. On the stocking side a trigger entry starts a
 * cycle: take one item from the served giver, fly it to the next slot, count it on landing, then
 * take again. On the selling side one routine watches the customer approach, and a second pops
 * items off the back of the list. Landing and popping change the free count, occupied count and
 * next index together, so the next index stays on the top of the pile.
 */
#include "_01_Scripts/Gameplay/PlacingZone.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

using Interfaces::IGroceryItemTaker;
using Interfaces::IItemGiver;

ItemType* PlacingZone::GetAcceptableItemType() const {
    // The flag is separate from the pointer so that a null kind is remembered too. Without a
    // template the flag stays down and a later call looks again.
    if (!_acceptableItemTypeKnown && acceptableItem) {
        _acceptableItemType = Item::KindOfTemplate(world(), acceptableItem);
        _acceptableItemTypeKnown = true;
    }
    return _acceptableItemType;
}

glm::vec3 PlacingZone::GetTakerSpotPos() const {
    const engine::Transform* spot = takerSpot.Get();
    return spot ? spot->position() : transform().position();
}

glm::vec3 PlacingZone::GetTriggerSpotPos() const {
    const engine::Transform* spot = triggerSpot.Get();
    return spot ? spot->position() : transform().position();
}

void PlacingZone::Start() {
    const std::string where = gameObject()->Path() + ": PlacingZone ";
    if (!acceptableItem) engine::Log::Get().Warning(where + "has no acceptableItem; it takes nothing");
    if (!takerSpot) engine::Log::Get().Warning(where + "has no takerSpot; customers are measured from the shelf");
    if (!tweenSettingsValue) engine::Log::Get().Warning(where + "has no tweenSettingsValue; items move at once");

    // The table, the slot count and the free count must be ready before LoadItemsOnStart, which
    // reads the first two and subtracts from the third. _occupiedSlots is not reset here because
    // it carries the saved count.
    _placingZones = SlotGrid::CalculatePlacingZones(*this);
    _maxSlots = SlotGrid::SlotCount(*this);
    _placedItems.clear();
    _itemGiversInRange.clear();
    itemGiverInRangeDebug.clear();
    _freeSlots = _maxSlots;
    LoadItemsOnStart();
}

void PlacingZone::LoadItemsOnStart() {
    // A save from a bigger shelf (or a damaged one) must not push the counts out of range.
    if (_occupiedSlots < 0 || _occupiedSlots > _maxSlots) {
        // With 12 slots, a saved 15 becomes 12 and a saved -2 becomes 0.
        const int kept = std::clamp(_occupiedSlots, 0, _maxSlots);
        engine::Log::Get().Warning(gameObject()->Path() + ": PlacingZone OccupiedSlots " +
                                   std::to_string(_occupiedSlots) + " does not fit its " + std::to_string(_maxSlots) +
                                   " slots; keeping " + std::to_string(kept));
        _occupiedSlots = kept;
    }
    if (_occupiedSlots <= 0) return;
    if (!acceptableItem) {
        // Nothing to show them with; the count stays saved for a fixed shelf.
        _freeSlots = _maxSlots - _occupiedSlots;
        return;
    }
    // _occupiedSlots already holds the total, so only the free count and the next index move. With
    // 12 slots and 5 saved items the loop ends at 7 free and next index 5.
    for (int i = 0; i < _occupiedSlots; ++i) {
        const SlotPlacement slot = SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex);
        engine::GameObject* object = world().Instantiate(*acceptableItem, slot.position, slot.rotation, gameObject());
        // An entry is added even when no Item came out of it, which keeps the list as long as the
        // counts say. GetLastPlacedItem skips such an entry and frees its slot.
        _placedItems.emplace_back(object ? object->GetComponent<Item>() : nullptr);
        _freeSlots -= 1;
        _nextPlacingIndex += 1;
    }
}

// ---- stocking side -----------------------------------------------------------------

void PlacingZone::TriggerEntered(engine::Transform* other) {
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver) return;
    if (std::find(itemGiverInRangeDebug.begin(), itemGiverInRangeDebug.end(), other) != itemGiverInRangeDebug.end())
        return;
    _itemGiversInRange.emplace_back(giver);
    itemGiverInRangeDebug.emplace_back(other);
    // The flag can still be up for a giver that no longer exists. The new arrival is already
    // listed by now, so this call finds someone to serve and raises the flag again, and the next
    // line returns.
    if (_isGiverInRange && !_currentItemGiver) RemoveCurrentItemGiverAndSetupNextIfAvailable();
    if (_isGiverInRange) return;
    _currentItemGiver = giver;
    _isGiverInRange = true;
    currentItemGiverDebug = other;
    TakeGiverItemsAndPlaceThem();
}

void PlacingZone::TriggerExited(engine::Transform* other) {
    // A listed giver means one is being served, so with the flag down there is nothing to remove.
    if (!_isGiverInRange) return;
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver) return;
    if (_currentItemGiver.Get() == giver) {
        giver->ReorderItemsPositions();
        RemoveCurrentItemGiverAndSetupNextIfAvailable();
        return;
    }
    // A waiting giver leaves both lists without disturbing the one being served.
    std::erase_if(_itemGiversInRange, [giver](const engine::Ref<IItemGiver>& r) { return r.Get() == giver; });
    std::erase_if(itemGiverInRangeDebug, [other](const engine::Ref<engine::Transform>& r) { return r.Get() == other; });
}

void PlacingZone::TakeGiverItemsAndPlaceThem() {
    if (!_isGiverInRange) return;
    IItemGiver* giver = _currentItemGiver.Get();
    if (!giver) {  // destroyed while served
        RemoveCurrentItemGiverAndSetupNextIfAvailable();
        return;
    }
    // One item travels at a time; its landing carries on with whoever is served then.
    if (_itemOnItsWay) return;
    if (giver->GetCurrentAmountOfCarryingItems() != 0 && _freeSlots > 0) {
        ItemType* kind = GetAcceptableItemType();
        if (Item* item = kind ? giver->GetLastValidItem(kind) : nullptr) {
            AddObjToPlacingZone(item);
            return;
        }
    }
    // Reached when the giver carries nothing, the shelf is full, the shelf has no kind, or the
    // giver has no item of that kind.
    giver->ReorderItemsPositions();
    giver->FinishedGiving();
}

void PlacingZone::AddObjToPlacingZone(Item* item) {
    // Set before the flight starts, because ItemLanded clears it. The counts stay as they are
    // until then, so the slot chosen here is provisional.
    _itemOnItsWay = item;
    SlotGrid::FlyIntoSlot(world(), item->transform(), SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex),
                          tweenSettingsValue,
                          [self = engine::Ref<PlacingZone>(this), landed = engine::Ref<Item>(item)] {
                              // Shelf and item are held as Refs because either may be destroyed
                              // during the flight. A missing item is still reported, so that
                              // _itemOnItsWay gets cleared.
                              if (PlacingZone* shelf = self.Get()) shelf->ItemLanded(landed.Get());
                          });
}

void PlacingZone::ItemLanded(Item* item) {
    _itemOnItsWay = nullptr;
    if (!item) return;
    // Customers may have taken items during the flight: the item belongs on the current top.
    const SlotPlacement slot = SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex);
    // If the item flew to slot 5 and two were sold meanwhile, the next index is now 3 and the item
    // is moved there. The rotation needs no correction, as all slots of the grid share the
    // shelf's.
    if (item->transform().position() != slot.position) item->transform().SetPosition(slot.position);
    item->gameObject()->SetParent(gameObject(), true);
    _placedItems.emplace_back(item);
    CallSound::PlayAt(&CallSound::itemPlaced, transform().position());
    _freeSlots -= 1;
    _occupiedSlots += 1;
    _nextPlacingIndex += 1;
    // The next take goes through a delayed call instead of running inside the landing callback. It
    // looks up the served giver afresh, who may not be the one that gave this item.
    if (_isGiverInRange)
        world().DelayedCall(
            0, [this] { TakeGiverItemsAndPlaceThem(); }, this);
}

void PlacingZone::RemoveCurrentItemGiverAndSetupNextIfAvailable() {
    IItemGiver* served = _currentItemGiver.Get();
    engine::Transform* servedTransform = currentItemGiverDebug.Get();
    // Empty references go as well as the served giver, so the front entry used below is a live
    // one. This also covers a served giver that was destroyed, where served is null.
    std::erase_if(_itemGiversInRange, [served](const engine::Ref<IItemGiver>& r) { return !r || r.Get() == served; });
    std::erase_if(itemGiverInRangeDebug, [servedTransform](const engine::Ref<engine::Transform>& r) {
        return !r || r.Get() == servedTransform;
    });
    // Cleared before the empty check, so that with nobody waiting the next arrival in
    // TriggerEntered is served at once.
    _isGiverInRange = false;
    _currentItemGiver = nullptr;
    currentItemGiverDebug = nullptr;
    if (_itemGiversInRange.empty()) return;
    IItemGiver* next = _itemGiversInRange.front().Get();
    _currentItemGiver = next;
    _isGiverInRange = true;
    currentItemGiverDebug = next->GetMyTransform();
    TakeGiverItemsAndPlaceThem();
}

// ---- selling side ------------------------------------------------------------------

void PlacingZone::AssignTakerThatWillCome(IGroceryItemTaker* groceryItemTaker) {
    _assignedTaker = groceryItemTaker;
    StartRoutine(MeasureAssignedTakerDistance());
}

void PlacingZone::RemoveAssignedItemTaker() { ReleaseAssignedTaker(); }

void PlacingZone::ReleaseAssignedTaker() {
    // Lowering the flag along with the reference makes GiveAssignedTakerItemsToCarry end at its
    // next check.
    _assignedTaker = nullptr;
    _isTakerInRange = false;
    _takerDistanceToZone = 0;
}

engine::Routine PlacingZone::MeasureAssignedTakerDistance() {
    for (;;) {
        // Always the taker assigned now, which a later assignment may have changed.
        IGroceryItemTaker* taker = _assignedTaker.Get();
        const engine::Transform* at = taker ? taker->GetMyTransform() : nullptr;
        if (at) {
            _takerDistanceToZone = glm::distance(GetTakerSpotPos(), at->position());
            // Without tuning the reach is 0, so the customer has to stand exactly on the spot to
            // count as arrived.
            const float reach = tweenSettingsValue ? tweenSettingsValue->customerDistanceToTaking : 0.0f;
            if (_takerDistanceToZone <= reach) {
                _isTakerInRange = true;
                const float wait = tweenSettingsValue ? tweenSettingsValue->customerWaitTimeBeforeTake : 0.0f;
                world().DelayedCall(
                    wait, [this] { StartRoutine(GiveAssignedTakerItemsToCarry()); }, this);
                co_return;
            }
        }
        co_await engine::WaitFrame{};
    }
}

engine::Routine PlacingZone::GiveAssignedTakerItemsToCarry() {
    // The customer may be released during the wait before this routine or during this frame, which
    // is why the loop tests the flag before anything else.
    co_await engine::WaitFrame{};
    for (;;) {
        if (!_isTakerInRange) co_return;
        IGroceryItemTaker* taker = _assignedTaker.Get();
        // Gone, or arrived with no room: nothing to hand over, the spot may move on.
        if (!taker || taker->GetAmountOfFreeCarryingSlots() <= 0) {
            // Release comes before the event, since a subscriber may assign the next customer from
            // inside it and a later release would wipe that assignment. The same order holds in
            // the second exit below.
            ReleaseAssignedTaker();
            OnPlacingZoneAvailable.Invoke();
            co_return;
        }
        // An empty shelf does not end the routine. The customer keeps the spot and the shelf is
        // tried again each frame until an item lands.
        if (Item* item = GetLastPlacedItem()) {
            taker->IncreaseAmountOfCarriedItems(1);
            taker->AddItemToCarry(item);
            if (taker->GetAmountOfFreeCarryingSlots() <= 0) {
                ReleaseAssignedTaker();
                OnPlacingZoneAvailable.Invoke();
                co_return;
            }
        }
        co_await engine::WaitFrame{};
    }
}

Item* PlacingZone::GetLastPlacedItem() {
    while (!_placedItems.empty()) {
        Item* item = _placedItems.back().Get();
        // Taking from the back leaves no gap, and the next index falls onto the slot just emptied.
        // With 5 entries and the top one destroyed, two are popped, the fourth is returned, and
        // the next index drops from 5 to 3.
        _placedItems.pop_back();
        _freeSlots += 1;
        _occupiedSlots -= 1;
        _nextPlacingIndex -= 1;
        if (item) return item;  // one destroyed on the shelf just frees its slot
    }
    return nullptr;
}

}  // namespace farm::_01_Scripts::Gameplay
