// GroundUnlockerItem: a ground tile paid with items of one type. A giver standing on it
// hands over matching items one at a time; each flies onto the tile and disappears there.
// The last landing unlocks the tile, exactly like a money tile.
#pragma once

#include <string>

#include "engine/core/RoutineScheduler.h"

#include "_01_Scripts/Gameplay/Unlocker.h"

namespace engine {
class TextLabel;
class UIImage;
}  // namespace engine
namespace farm::_01_Scripts::Interfaces {
class IItemGiver;
}

namespace farm::_01_Scripts::Gameplay {

class Item;
class ItemType;

/// An item-paid unlock tile.
class GroundUnlockerItem : public Unlocker {
public:
    /// The unlocked content; its active state is the tile's unlocked state.
    engine::Ref<engine::GameObject> unlocked;
    /// The locked look (holds the tile's trigger).
    engine::Ref<engine::GameObject> locked;
    /// An extra object switched on at unlock.
    engine::Ref<engine::GameObject> toActivateOnce;
    engine::Ref<engine::TextLabel> priceTxt;
    /// Shows the accepted item's picture.
    engine::Ref<engine::UIImage> icon;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// The only kind of item the tile takes.
    ItemType* acceptableItemType = nullptr;
    /// Sprite put into icon at start.
    std::string itemIcon;
    /// Full price in items.
    int objUnlockPrice = 0;
    bool isItemGiverInRange = false;

    bool IsUnlocked() const override;
    /// Trigger relay entry points.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    /// Items still to be taken from a giver (persisted).
    int CurrentPrice() const { return currentPrice; }
    /// Items still to land (shown in priceTxt).
    int CurrentDisplayPrice() const { return _currentDisplayPrice; }

    void Start() override;

private:
    friend void farm::RegisterUnlockTypes();

    void TakeItemsFromItemGiver();
    void TakeItemForPay(Item* item);
    void ItemLanded(engine::GameObject* item);
    void UnlockObject();
    void WritePrice();
    void CancelPending();
    /// One item at a time: while one flies, its landing runs the next take check.
    bool ItemInFlight() const { return _currentDisplayPrice > currentPrice; }

    int currentPrice = 0;
    int _currentDisplayPrice = 0;
    engine::Ref<Interfaces::IItemGiver> _currentItemGiver;
    engine::DelayedCallHandle _pending;
};

}  // namespace farm::_01_Scripts::Gameplay
