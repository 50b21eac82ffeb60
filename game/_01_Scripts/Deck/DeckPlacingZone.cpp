/*
 * Keeps reserved and landed items apart: AddObjToPlacingZone claims a slot and starts the flight,
 * and ItemLanded turns that claim into a delivery. With a need of 5, two items sent and one
 * landed, _freeSlots is 3, _occupiedSlots is 1 and the label reads "1/5". DestroyAllItemsAndReset
 * empties both item lists and zeroes the counters before the next SetupTask.
 */
#include "_01_Scripts/Deck/DeckPlacingZone.h"

#include "StatNames.h"

#include <algorithm>
#include <string>

#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/Item.h"

namespace farm::_01_Scripts::Deck {

using Gameplay::Item;
using Gameplay::SlotGrid;
using Gameplay::SlotPlacement;

void DeckPlacingZone::Awake() {
    // The ship may read the capacity in the very frame it shows the zone, before its start.
    _maxSlots = SlotGrid::SlotCount(*this);
}

void DeckPlacingZone::Start() {
    _placingZones = SlotGrid::CalculatePlacingZones(*this);
    _maxSlots = SlotGrid::SlotCount(*this);
    _placedItems.clear();
    _placedItemsCreated = true;
}

// Does not touch _occupiedSlots or _nextPlacingIndex, so the previous cargo must have been reset
// first; otherwise the new count would start above the "0" shown here.
void DeckPlacingZone::SetupTask(Gameplay::CustomerTask* task, int taskAmountNeeded) {
    acceptableItemType = task ? task->itemType : nullptr;
    if (engine::UIImage* image = taskImage.Get(); image && task) image->SetSprite(task->taskIcon);
    if (engine::TextLabel* label = taskAmountTxt.Get()) label->SetText("0/" + std::to_string(taskAmountNeeded));
    _freeSlots = taskAmountNeeded;
    _taskNeedAmount = taskAmountNeeded;
}

void DeckPlacingZone::AddObjToPlacingZone(Item* item) {
    if (!item) return;
    // Index and free count change at sending, not at landing, so a second item sent during the
    // first one's flight gets the next slot and FreeSlots already excludes both.
    const SlotPlacement slot = SlotGrid::GetPlacingZoneValue(_placingZones, _nextPlacingIndex);
    _nextPlacingIndex += 1;
    _freeSlots -= 1;
    _itemsOnTheirWay.emplace_back(item);
    SlotGrid::FlyIntoSlot(world(), item->transform(), slot, tweenSettingsValue,
                          [self = engine::Ref<DeckPlacingZone>(this), landed = engine::Ref<Item>(item)] {
                              if (DeckPlacingZone* zone = self.Get()) zone->ItemLanded(landed.Get());
                          });
}

void DeckPlacingZone::ItemLanded(Item* item) {
    if (!item) return;
    // Also drops references whose item no longer exists, so the list does not collect dead entries
    // during a visit.
    std::erase_if(_itemsOnTheirWay, [item](const engine::Ref<Item>& r) { return !r || r.Get() == item; });
    item->gameObject()->SetParent(gameObject(), true);
    _placedItems.emplace_back(item);
    _occupiedSlots += 1;
    WriteAmount();
    // Testing for equality makes this fire at one landing only: with a need of 3 the third item
    // triggers it, and a fourth would not.
    if (_occupiedSlots == _taskNeedAmount) OnTaskCompleted.Invoke();
}

void DeckPlacingZone::WriteAmount() {
    if (engine::TextLabel* label = taskAmountTxt.Get())
        label->SetText(std::to_string(_occupiedSlots) + "/" + std::to_string(_taskNeedAmount));
}

void DeckPlacingZone::RecalculatePlacingZones() { _placingZones = SlotGrid::CalculatePlacingZones(*this); }

void DeckPlacingZone::DestroyAllItemsAndReset() {
    if (!_placedItemsCreated) return;
    // Delivered when they leave the store with the ship: until then they lie on the deck.
    for (const engine::Ref<Item>& ref : _placedItems)
        if (Item* item = ref.Get()) {
            world().Destroy(item->gameObject());
            world().Service<engine::Stats>().Add(stats::kItemsDelivered);
        }
    _placedItems.clear();
    // An item still flying in would land on the next visit's empty deck and count there.
    auto& tweens = engine::Tweens(world());
    for (const engine::Ref<Item>& ref : _itemsOnTheirWay) {
        Item* item = ref.Get();
        if (!item) continue;
        tweens.KillAll(item->transform());
        world().Destroy(item->gameObject());
        world().Service<engine::Stats>().Add(stats::kItemsDelivered);
    }
    _itemsOnTheirWay.clear();
    _nextPlacingIndex = 0;
    _freeSlots = 0;
    _occupiedSlots = 0;
}

}  // namespace farm::_01_Scripts::Deck
