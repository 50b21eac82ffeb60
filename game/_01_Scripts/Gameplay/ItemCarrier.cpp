/*
 * Keeps the list of arrived items together with two counts, free and taken slots.
 * IncreaseAmountOfCarryingItems moves slots from free to taken before an item travels;
 * AddItemToCarry later puts the item in the list and leaves the counts alone. The two getters and
 * ClearItems take items out and give back one slot for each. Carried items can be destroyed from
 * elsewhere, so the methods that work on the list call DropDestroyedItems first.
 */
#include "_01_Scripts/Gameplay/ItemCarrier.h"

#include "StatNames.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

void ItemCarrier::SetFreeCarryingSlots(int value) {
    _freeCarryingSlots = value;
    FreeCarryingSlotsValueChanged.Invoke(_freeCarryingSlots);
}

void ItemCarrier::SetAmountOfCarryingItems(int value) {
    _amountOfCarryingItems = value;
    // For the carrying poses only; nothing in play reads it.
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->SetBool("IsCarrying", value > 0);
    AmountOfCarryingItemsValueChanged.Invoke(_freeCarryingSlots);
}

void ItemCarrier::Awake() {
    world().Service<engine::Stats>().Declare(stats::kItemsCleared);
    const std::string where = gameObject()->Path() + ": ItemCarrier ";
    if (!itemsParent) engine::Log::Get().Warning(where + "has no itemsParent; items are held under the carrier");
    if (!tweenSettingsValue) engine::Log::Get().Warning(where + "has no tweenSettingsValue; items snap into place");
    if (!maxCarryingCapacity) {
        engine::Log::Get().Warning(where + "has no maxCarryingCapacity; it cannot carry anything");
        // Zero rather than silence, so listeners still hear a starting value.
        SetFreeCarryingSlots(0);
        return;
    }
    world().assets().Use(maxCarryingCapacity);
    SetFreeCarryingSlots(maxCarryingCapacity->Value);
}

// Paired with OnDisable, so the capacity asset calls this carrier only while it is enabled.
void ItemCarrier::OnEnable() {
    if (maxCarryingCapacity) maxCarryingCapacity->MyValueChanged.Add(this, &ItemCarrier::MaxCarryingCapacityChanged);
}

void ItemCarrier::OnDisable() {
    if (maxCarryingCapacity) maxCarryingCapacity->MyValueChanged.Remove(this, &ItemCarrier::MaxCarryingCapacityChanged);
}

// With 4 slots taken, a capacity of 6 leaves 2 free, and a capacity of 3 leaves 0 rather than -1.
void ItemCarrier::MaxCarryingCapacityChanged(int capacity) {
    // What is already carried or on its way still takes room under the new capacity.
    SetFreeCarryingSlots(std::max(0, capacity - _amountOfCarryingItems));
}

engine::GameObject* ItemCarrier::ItemsParent() const {
    engine::GameObject* object = Interfaces::ObjectOf(itemsParent.Get());
    return object ? object : gameObject();
}

// Built in world space, one unit ahead of the carrier, so its scale does not stretch the offsets;
// then converted to local space. With itemToCarryOffset 0.3, slot 2 lies 0.6 above slot 0.
glm::vec3 ItemCarrier::CarryingSlotPosition(size_t k) const {
    const engine::Transform& t = transform();
    const glm::vec3 world = t.position() + t.forward() + t.rotation() * itemToCarryStartPlace +
                            glm::vec3(0, itemToCarryOffset * static_cast<float>(k), 0);
    return t.InverseTransformPoint(world);
}

glm::vec3 ItemCarrier::SlotWorldPosition(size_t k) const { return transform().TransformPoint(CarryingSlotPosition(k)); }

void ItemCarrier::AddItemToCarry(Item* itemToCarry, std::function<void()> onComplete) {
    if (!itemToCarry) return;
    // Must come before the slot is chosen: a dead entry still in the list would send the new item
    // one place too high.
    DropDestroyedItems();
    itemToCarry->isFreelyCollectable = false;
    // Through the object, so the scene tree (roots, activation) follows the transform.
    itemToCarry->gameObject()->SetParent(ItemsParent(), true);
    engine::Transform& item = itemToCarry->transform();

    const float duration = tweenSettingsValue ? tweenSettingsValue->itemTakingPositionDuration : 0.0f;
    const engine::Ease ease = tweenSettingsValue ? tweenSettingsValue->itemTakingPositionEase : engine::Ease::OutQuad;
    auto& tweens = engine::Tweens(world());
    // The size is read before the item is appended, so it is the new item's own index: with two
    // items held, the third flies to slot 2.
    tweens.LocalMove(item, CarryingSlotPosition(carryingItems.size()), duration)
        .SetEase(ease)
        .OnComplete([self = engine::Ref<ItemCarrier>(this), done = std::move(onComplete)] {
            // The Ref is empty once the carrier is destroyed, and then onComplete is not called.
            if (self && done) done();
        });
    tweens.LocalRotate(item, glm::quat(1, 0, 0, 0), duration);
    carryingItems.emplace_back(itemToCarry);
}

// The count event goes out before the free slots change. Reserving 2 with 3 free raises it with 3,
// then the free-slot event with 1.
void ItemCarrier::IncreaseAmountOfCarryingItems(int amount) {
    SetAmountOfCarryingItems(_amountOfCarryingItems + amount);
    SetFreeCarryingSlots(_freeCarryingSlots - amount);
}

// Opposite order to reserving: the free slots change first, so the count event already carries the
// new free number.
void ItemCarrier::ReleaseOneSlot() {
    SetFreeCarryingSlots(_freeCarryingSlots + 1);
    SetAmountOfCarryingItems(_amountOfCarryingItems - 1);
}

void ItemCarrier::DropDestroyedItems() {
    for (size_t i = 0; i < carryingItems.size();) {
        if (carryingItems[i]) {
            ++i;
            continue;
        }
        // The entry leaves the list before its slot is released, so handlers of the change events
        // don't find it there. The index stays put because the next entry has moved into it.
        carryingItems.erase(carryingItems.begin() + static_cast<std::ptrdiff_t>(i));
        ReleaseOneSlot();
    }
}

// Searches from the top down. The returned item is still attached to the carrier's parent object
// and not freely collectable; placing it elsewhere is up to the caller.
Item* ItemCarrier::GetLastValidItem(ItemType* typeToGet) {
    DropDestroyedItems();
    for (size_t i = carryingItems.size(); i-- > 0;) {
        Item* item = carryingItems[i].Get();
        if (!item || item->myItemType != typeToGet) continue;
        // Items above keep their places until ReorderItemsPositions.
        carryingItems.erase(carryingItems.begin() + static_cast<std::ptrdiff_t>(i));
        ReleaseOneSlot();
        return item;
    }
    return nullptr;
}

Item* ItemCarrier::GetLastItem() {
    DropDestroyedItems();
    if (carryingItems.empty()) return nullptr;
    // Dead entries are gone by now, so the back is the topmost live item.
    Item* item = carryingItems.back().Get();
    carryingItems.pop_back();
    ReleaseOneSlot();
    return item;
}

void ItemCarrier::ReorderItemsPositions() {
    DropDestroyedItems();
    const float duration = tweenSettingsValue ? tweenSettingsValue->itemReorderDuration : 0.0f;
    const engine::Ease ease = tweenSettingsValue ? tweenSettingsValue->itemReorderEase : engine::Ease::OutQuad;
    auto& tweens = engine::Tweens(world());
    for (size_t i = 0; i < carryingItems.size(); ++i)
        tweens.LocalMove(carryingItems[i]->transform(), CarryingSlotPosition(i), duration).SetEase(ease);
}

// With 5 slots taken and 3 items arrived, 2 stay taken for the items still on their way.
void ItemCarrier::ClearItems() {
    DropDestroyedItems();
    // Taken out first, so handlers of the change events see a consistent stack.
    std::vector<engine::Ref<Item>> items;
    items.swap(carryingItems);
    for (const engine::Ref<Item>& item : items) {
        if (Item* live = item.Get()) {
            world().Service<engine::Stats>().Add(stats::kItemsCleared);
            world().Destroy(live->gameObject());
        }
        // Released even if the item died during this loop, since DropDestroyedItems can no longer
        // find it in the swapped-out list.
        ReleaseOneSlot();
    }
}

}  // namespace farm::_01_Scripts::Gameplay
