// ItemCarrier: the stack of items a character holds in front of it. Slots are reserved when
// an item is dispatched toward the character and filled when it arrives, so several
// stations feeding one character never overfill it.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
class TweenSettingsValue;
}  // namespace farm::_01_Scripts::GameDataSystemScripts

namespace farm::_01_Scripts::Gameplay {

class Item;
class ItemType;

/// The carried stack of a player, customer or stocker.
class ItemCarrier : public engine::Component {
public:
    /// Offset of the bottom slot in the carrier's own axes (turns with it, not scaled).
    glm::vec3 itemToCarryStartPlace{0};
    /// Height step between stacked items, along world up (metres).
    float itemToCarryOffset = 0;
    GameDataSystemScripts::IntValue* maxCarryingCapacity = nullptr;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Carried items are attached here so they move with the character.
    engine::Ref<engine::Transform> itemsParent;
    /// Items that have reached the carrier, bottom first.
    std::vector<engine::Ref<Item>> carryingItems;
    /// Raised with the new free-slot count.
    engine::Event<int> FreeCarryingSlotsValueChanged;
    /// Raised when the carried count changes, with the free-slot count at that moment.
    engine::Event<int> AmountOfCarryingItemsValueChanged;

    int FreeCarryingSlots() const { return _freeCarryingSlots; }
    void SetFreeCarryingSlots(int value);
    /// Reserved items, whether or not they have arrived.
    int AmountOfCarryingItems() const { return _amountOfCarryingItems; }
    /// Where the base of the k-th carried item sits, in world space (0 is the lowest).
    glm::vec3 SlotWorldPosition(size_t k) const;

    /// Puts the item on top of the arrived ones and flies it into its slot; onComplete runs
    /// when it has landed. The slot must have been reserved already.
    void AddItemToCarry(Item* itemToCarry, std::function<void()> onComplete);
    void IncreaseAmountOfCarryingItems(int amount);
    /// Removes and returns the topmost arrived item of that kind, or null (nothing changes).
    Item* GetLastValidItem(ItemType* typeToGet);
    /// Removes and returns the topmost arrived item, or null.
    Item* GetLastItem();
    /// Moves every carried item to the slot of its index (closes gaps).
    void ReorderItemsPositions();
    /// Destroys the arrived items and releases their slots; items in flight keep theirs.
    void ClearItems();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void farm::RegisterGameplayTypes();

    void SetAmountOfCarryingItems(int value);
    void MaxCarryingCapacityChanged(int capacity);
    /// Slot k's local position under itemsParent, from the carrier's transform now.
    glm::vec3 CarryingSlotPosition(size_t k) const;
    engine::GameObject* ItemsParent() const;
    void ReleaseOneSlot();
    /// An item destroyed while carried gives its slot back.
    void DropDestroyedItems();

    int _freeCarryingSlots = 0;
    int _amountOfCarryingItems = 0;
};

}  // namespace farm::_01_Scripts::Gameplay
