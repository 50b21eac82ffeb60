#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"

#include "StatNames.h"

#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

bool GroundUnlockerItem::IsUnlocked() const {
    const engine::GameObject* u = unlocked.Get();
    return u && u->activeSelf();
}

void GroundUnlockerItem::Start() {
    world().Service<engine::Stats>().Declare(stats::kItemsPaidToTiles);
    if (engine::UIImage* image = icon.Get()) image->SetSprite(itemIcon);
    // As with money tiles: a restored 0 on a locked tile means its last item was in the air
    // when the game was saved; it counts as paid and the tile is bought now.
    if (!IsUnlocked() && RestoredPaidInFull(*this, currentPrice)) {
        _currentDisplayPrice = 0;
        WritePrice();
        UnlockObject();
        return;
    }
    if (currentPrice == 0) currentPrice = objUnlockPrice;
    _currentDisplayPrice = currentPrice;
    WritePrice();
}

void GroundUnlockerItem::TriggerEntered(engine::Transform* other) {
    Interfaces::IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver) return;
    // A tile that came back unlocked after a restart must not be paid a second time.
    if (IsUnlocked()) return;
    isItemGiverInRange = true;
    _currentItemGiver = giver;
    CancelPending();
    // Items go strictly one after another: the one still flying runs the next check.
    if (ItemInFlight()) return;
    TakeItemsFromItemGiver();
}

void GroundUnlockerItem::TriggerExited(engine::Transform* other) {
    if (!isItemGiverInRange) return;
    Interfaces::IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver || giver != _currentItemGiver.Get()) return;
    isItemGiverInRange = false;
    _currentItemGiver = nullptr;
    CancelPending();
}

void GroundUnlockerItem::TakeItemsFromItemGiver() {
    if (!isItemGiverInRange) return;
    Interfaces::IItemGiver* giver = _currentItemGiver.Get();
    if (!giver) {  // destroyed while standing here
        isItemGiverInRange = false;
        return;
    }
    if (!giver->CanGiveItem()) {
        CancelPending();
        _pending = world().DelayedCall(
            0.5,
            [this] {
                _pending = {};
                TakeItemsFromItemGiver();
            },
            this);
        return;
    }
    if (currentPrice == 0) return;
    if (giver->GetCurrentAmountOfCarryingItems() > 0) {
        if (Item* item = giver->GetLastValidItem(acceptableItemType)) {
            --currentPrice;
            TakeItemForPay(item);
            return;
        }
    }
    // Nothing (more) of our kind: close the giver's stack and let it go.
    giver->ReorderItemsPositions();
    isItemGiverInRange = false;
    _currentItemGiver = nullptr;
}

void GroundUnlockerItem::TakeItemForPay(Item* item) {
    engine::GameObject* object = item->gameObject();
    object->SetParent(nullptr, true);
    // Detached first, so a stack motion still running ends in world space where it was
    // heading, and the flight starts from there.
    engine::TweenScheduler& tweens = engine::Tweens(world());
    tweens.CompleteAll(object->transform(), false);
    const float duration = tweenSettingsValue ? tweenSettingsValue->itemPlacingPositionDuration : 0.0f;
    const engine::Ease ease = tweenSettingsValue ? tweenSettingsValue->itemPlacingPositionEase : engine::Ease::OutQuad;
    engine::Ref<GroundUnlockerItem> self = this;
    engine::Ref<engine::GameObject> flying = object;
    tweens.Move(object->transform(), transform().position(), duration).SetEase(ease).OnComplete([self, flying] {
        if (auto* tile = self.Get()) tile->ItemLanded(flying.Get());
    });
}

void GroundUnlockerItem::ItemLanded(engine::GameObject* item) {
    --_currentDisplayPrice;
    WritePrice();
    if (_currentDisplayPrice == 0) UnlockObject();
    if (item) {
        world().Service<engine::Stats>().Add(stats::kItemsPaidToTiles);
        world().Destroy(item);
    }
    TakeItemsFromItemGiver();
}

void GroundUnlockerItem::UnlockObject() {
    if (engine::GameObject* u = unlocked.Get()) u->SetActive(true);
    if (engine::GameObject* l = locked.Get()) l->SetActive(false);
    if (engine::GameObject* o = toActivateOnce.Get()) o->SetActive(true);
    if (Unlocked.HasHandlers()) Unlocked.Invoke();
}

void GroundUnlockerItem::WritePrice() {
    if (engine::TextLabel* label = priceTxt.Get()) label->SetText(std::to_string(_currentDisplayPrice));
}

void GroundUnlockerItem::CancelPending() {
    if (_pending) world().routines().Cancel(_pending);
    _pending = {};
}

}  // namespace farm::_01_Scripts::Gameplay
