/*
 * Empties a visiting giver in a loop driven by tween completions: TriggerEntered starts
 * TakeGiverItemsAndDiscardThem, which passes one item to DiscardItem, and each landing calls it
 * again until nothing is left or the visit is over. isGiverInRange and _currentItemGiver describe
 * the visit, _itemOnItsWay the single flight; they are separate because a flight can outlast the
 * visit that began it.
 */
#include "_01_Scripts/Gameplay/Trashcan.h"

#include "StatNames.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

using Interfaces::IItemGiver;

glm::vec3 Trashcan::GetTriggerSpotPos() const {
    const engine::Transform* spot = triggerSpot.Get();
    return spot ? spot->position() : transform().position();
}

void Trashcan::Start() {
    const std::string where = gameObject()->Path() + ": Trashcan ";
    if (!compostUsed) engine::Log::Get().Warning(where + "has no compostUsed; its hint never goes away for good");
    if (!tweenSettingsValue) engine::Log::Get().Warning(where + "has no tweenSettingsValue; items vanish at once");
    if (compostUsed) world().assets().Use(compostUsed);
    if (engine::GameObject* hint = compostUsedUi.Get()) hint->SetActive(!(compostUsed && compostUsed->Value));
}

void Trashcan::TriggerEntered(engine::Transform* other) {
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver) return;
    isGiverInRange = true;
    _currentItemGiver = giver;
    TakeGiverItemsAndDiscardThem();
}

void Trashcan::TriggerExited(engine::Transform* other) {
    if (!isGiverInRange) return;
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    // A second giver entering replaces the first, so the first one's exit must not end the second
    // one's visit.
    if (!giver || _currentItemGiver.Get() != giver) return;
    isGiverInRange = false;
    _currentItemGiver = nullptr;
}

void Trashcan::TakeGiverItemsAndDiscardThem() {
    if (!isGiverInRange) return;
    IItemGiver* giver = _currentItemGiver.Get();
    if (!giver) {  // destroyed while being emptied
        isGiverInRange = false;
        return;
    }
    // Strictly one item at a time: a giver arriving mid-flight is emptied from its landing on.
    if (_itemOnItsWay) return;
    if (giver->GetCurrentAmountOfCarryingItems() > 0) {
        if (Item* item = giver->GetLastItem()) {
            DiscardItem(item);
            return;
        }
    }
    // Reached with an empty stack or when GetLastItem gives null, so a giver arriving with nothing
    // is told it has finished too. The visit closes here without waiting for an exit.
    giver->FinishedTrashing();
    isGiverInRange = false;
    _currentItemGiver = nullptr;
}

void Trashcan::DiscardItem(Item* item) {
    _itemOnItsWay = item;
    // Still under the carrier: the flight is in world space, so the character may walk on.
    engine::Tweens(world())
        .Move(item->transform(), transform().position(),
              tweenSettingsValue ? tweenSettingsValue->itemPlacingPositionDuration : 0.0f)
        .SetEase(tweenSettingsValue ? tweenSettingsValue->itemPlacingPositionEase : engine::Ease::OutQuad)
        .OnComplete([self = engine::Ref<Trashcan>(this), landed = engine::Ref<Item>(item)] {
            if (Trashcan* can = self.Get()) can->ItemLanded(landed.Get());
        });
    // The first use is recorded at launch, not at landing. Once Value is true, later items skip
    // this block.
    if (!compostUsed || !compostUsed->Value) {
        if (engine::GameObject* hint = compostUsedUi.Get()) hint->SetActive(false);
        if (compostUsed) compostUsed->SetMyValue(true);
    }
}

void Trashcan::ItemLanded(Item* item) {
    // Cleared first, since the call at the end returns at once while an item is marked as flying.
    // A null item, destroyed on its way, is neither counted nor heard, but the emptying goes on.
    _itemOnItsWay = nullptr;
    if (item) {
        world().Destroy(item->gameObject());
        world().Service<engine::Stats>().Add(stats::kItemsTrashed);
        CallSound::PlayAt(&CallSound::itemTrashed, transform().position());
    }
    TakeGiverItemsAndDiscardThem();
}

}  // namespace farm::_01_Scripts::Gameplay
