/*
 * Keeps a grid of growing spots stocked and passes ready items to takers that enter the trigger.
 * Start schedules the first item, and each item handed out schedules another. The trigger methods
 * keep the arrival list, while GiveCurrentTakerItemsToCarry decides whether to serve the current
 * taker, drop it or wait, and repeats itself through a delayed call. isTakerInRange,
 * _currentRawItemTaker and _itemTakersInRange describe one state and have to change together.
 */
#include "_01_Scripts/Gameplay/GivingZone.h"

#include "StatNames.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/services/ParticleEffect.h"

#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/GameDataSystemScripts/Utility.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

using Interfaces::IRawItemTaker;

namespace {

constexpr double kGiveInterval = 0.1;  // seconds between two attempts of the serving loop

}  // namespace

// Looks the kind up once. The separate known flag lets a null result count as an answer too, and
// nothing is cached while itemToGive is missing, so a template assigned later is still looked up.
ItemType* GivingZone::GetSpawningItemType() const {
    if (!_spawningItemTypeKnown && itemToGive) {
        _spawningItemType = Item::KindOfTemplate(world(), itemToGive);
        _spawningItemTypeKnown = true;
    }
    return _spawningItemType;
}

void GivingZone::Start() {
    const std::string where = gameObject()->Path() + ": GivingZone ";
    if (!itemToGive) engine::Log::Get().Warning(where + "has no itemToGive; it grows nothing");
    if (!tweenSettingsValue) engine::Log::Get().Warning(where + "has no tweenSettingsValue; items jump at once");

    _placingZones = SlotGrid::CalculatePlacingZones(*this);
    const int spots = SlotGrid::SlotCount(*this);
    _freeSlots = spots;
    _growingZones.assign(static_cast<size_t>(spots), Zone{});
    _itemTakersInRange.clear();
    // Saved before any regrowth, because RegrowPlantModel sets the live scale to zero and needs
    // this size as its target.
    if (engine::Transform* plant = plantModel.Get()) _plantModelScale = plant->localScale();
    world().DelayedCall(
        spawnTimeBetweenItems, [this] { SpawnNextItemToGiveIfPossible(); }, this);
    _canGiveItems = true;
    if (OnGivingZoneAdded) OnGivingZoneAdded->RaiseSceneObject(gameObject());
}

void GivingZone::OnDestroy() {
    // Growth tweens hold on to our spots; they must not outlive them.
    auto& tweens = engine::Tweens(world());
    for (Zone& zone : _growingZones)
        if (Item* item = zone._itemOnZone.Get()) tweens.KillAll(item->transform());
}

// Starts at most one item per call. The spot's index doubles as its grid slot: with spots 0 and 1
// occupied and 2 free, index is 2 and the item appears at slot 2's placement.
void GivingZone::SpawnNextItemToGiveIfPossible() {
    if (_freeSlots <= 0 || !itemToGive) return;
    auto spot =
        std::find_if(_growingZones.begin(), _growingZones.end(), [](const Zone& z) { return !z.IsZoneOccupied(); });
    if (spot == _growingZones.end()) return;
    const int index = static_cast<int>(spot - _growingZones.begin());
    const SlotPlacement slot = SlotGrid::GetPlacingZoneValue(_placingZones, index);
    engine::GameObject* object = world().Instantiate(*itemToGive, slot.position, slot.rotation, gameObject());
    Item* item = object ? object->GetComponent<Item>() : nullptr;
    if (!item) {
        engine::Log::Get().Warning(gameObject()->Path() + ": GivingZone itemToGive \"" + itemToGive->TemplateName() +
                                   "\" has no Item component; nothing grows");
        // The free count drops only once an item is in its spot, so leaving here keeps the count
        // and the spot as they were.
        if (object) world().Destroy(object);
        return;
    }
    if (useGrowing)
        spot->GrowItemOnZone(item, growTime, growEase);
    else
        spot->AddItemToZoneInstantly(item);
    _freeSlots -= 1;
    world().Service<engine::Stats>().Add(stats::kItemsProduced);
}

bool GivingZone::IsListed(const IRawItemTaker* taker) const {
    return std::any_of(_itemTakersInRange.begin(), _itemTakersInRange.end(),
                       [taker](const engine::Ref<IRawItemTaker>& r) { return r.Get() == taker; });
}

void GivingZone::TriggerEntered(engine::Transform* other) {
    IRawItemTaker* taker = Interfaces::RoleOn<Interfaces::IRawItemTaker>(other);
    if (!taker || !taker->CanTakeItems()) return;
    // A blocked bed turns the taker away without listing it, so lifting the block does not serve
    // it; it has to enter again.
    if (!_canGiveItems) {
        taker->CantGiveYouItems();
        return;
    }
    // Listed once: a second contact of the same taker must not get it served again after it left.
    if (IsListed(taker)) return;
    _itemTakersInRange.emplace_back(taker);
    // The flag still set beside a null reference means the served taker was destroyed. The
    // newcomer is already listed, so the handover can reach it when no live taker is ahead.
    if (isTakerInRange && !_currentRawItemTaker) RemoveCurrentTakerAddSetupNextInAvailable();
    if (isTakerInRange) return;
    _currentRawItemTaker = taker;
    isTakerInRange = true;
    GiveCurrentTakerItemsToCarry();
}

void GivingZone::TriggerExited(engine::Transform* other) {
    // Nobody served also means nobody listed: the handover leaves the flag off only when the list
    // is empty.
    if (!isTakerInRange) return;
    IRawItemTaker* taker = Interfaces::RoleOn<Interfaces::IRawItemTaker>(other);
    if (!taker) return;
    if (_currentRawItemTaker.Get() == taker) {
        RemoveCurrentTakerAddSetupNextInAvailable();
        return;
    }
    std::erase_if(_itemTakersInRange, [taker](const engine::Ref<IRawItemTaker>& r) { return r.Get() == taker; });
}

// Checks the served taker and plans the next attempt. A destroyed, full or refused taker is
// dropped through RemoveCurrentTakerAddSetupNextInAvailable, which calls back here for the next
// one; the recursion ends because each round shortens the list. If A is full and B has two free
// slots and wants the kind, A is removed and B gets the attempt within the same call.
void GivingZone::GiveCurrentTakerItemsToCarry() {
    if (!isTakerInRange) return;
    IRawItemTaker* taker = _currentRawItemTaker.Get();
    if (!taker) {  // destroyed while served
        RemoveCurrentTakerAddSetupNextInAvailable();
        return;
    }
    if (taker->GetAmountOfFreeCarryingSlots() <= 0) {
        RemoveCurrentTakerAddSetupNextInAvailable();
        return;
    }
    if (!_canGiveItems) {
        taker->CantGiveYouItems();
        RemoveCurrentTakerAddSetupNextInAvailable();
        return;
    }
    // A taker that does not want our kind stays served (the others wait) until it leaves.
    if (!taker->WantsToTakeThisItemType(GetSpawningItemType())) return;
    // One loop per bed: a taker switched in while an attempt is pending rides on that one.
    if (world().routines().IsPending(_nextGive)) return;
    // Giving comes before checking, so the loop goes on even when no item was ready, and a taker's
    // first item needs a pending attempt to run out.
    _nextGive = world().DelayedCall(
        kGiveInterval,
        [this] {
            GiveOneItemToCurrentTaker();
            GiveCurrentTakerItemsToCarry();
        },
        this);
}

void GivingZone::GiveOneItemToCurrentTaker() {
    if (!isTakerInRange) return;
    IRawItemTaker* recipient = _currentRawItemTaker.Get();
    if (!recipient) return;
    // Another station may have filled the taker since the loop looked.
    if (recipient->GetAmountOfFreeCarryingSlots() <= 0) return;
    auto spot =
        std::find_if(_growingZones.begin(), _growingZones.end(), [](const Zone& z) { return z.CanGetItemFromZone(); });
    if (spot == _growingZones.end()) return;
    Item* item = spot->TakeItemFromZone();
    // The spot is empty from here on even if its item is gone, so the count and the replacement
    // are settled before the null check.
    _freeSlots += 1;
    world().DelayedCall(
        spawnTimeBetweenItems, [this] { SpawnNextItemToGiveIfPossible(); }, this);
    if (!item) return;  // destroyed in its spot: the spot is simply free again

    const glm::vec3 landing =
        GameDataSystemScripts::Utility::RandomCircleAroundYAxis(transform().position(), spawnRadius);
    const float yaw = world().random().Range(0.0f, 360.0f);

    // Reported at take-off, while AddItemToCarry follows only on landing, so the taker hears of
    // items that are still in the air.
    recipient->IncreaseAmountOfCarriedItems(1);
    recipient->PlayForItemTake();
    if (engine::ParticleEffect* particle = particleToPlayOnItemGiven.Get()) particle->Play();
    RegrowPlantModel();

    const float duration = tweenSettingsValue ? tweenSettingsValue->itemJumpDuration : 0.0f;
    const float strength = tweenSettingsValue ? tweenSettingsValue->itemJumpStrength : 0.0f;
    const engine::Ease ease = tweenSettingsValue ? tweenSettingsValue->itemJumpEase : engine::Ease::OutQuad;
    auto& tweens = engine::Tweens(world());
    engine::Transform& t = item->transform();
    engine::Sequence jump = tweens.CreateSequence(&t);
    jump.Append(tweens.Rotate(t, glm::vec3(0, yaw, 0), duration, engine::RotateMode::BeyondFull360));
    jump.Join(tweens.Jump(t, landing, strength, 1, duration));
    // The recipient is the taker served when the jump began, whoever is served on landing.
    jump.SetEase(ease).OnComplete([to = engine::Ref<IRawItemTaker>(recipient), landed = engine::Ref<Item>(item)] {
        Item* arrived = landed.Get();
        if (!arrived) return;
        if (IRawItemTaker* taker = to.Get()) {
            taker->StopForTake();
            taker->AddItemToCarry(arrived);
        } else {
            arrived->world().Destroy(arrived->gameObject());  // nobody left to catch it
        }
    });
}

// Drops the served taker together with any destroyed ones, so the new front is a live reference.
// Arrival order is kept: with A served, B destroyed and C waiting, C is next.
void GivingZone::RemoveCurrentTakerAddSetupNextInAvailable() {
    IRawItemTaker* served = _currentRawItemTaker.Get();
    std::erase_if(_itemTakersInRange,
                  [served](const engine::Ref<IRawItemTaker>& r) { return !r || r.Get() == served; });
    isTakerInRange = false;
    _currentRawItemTaker = nullptr;
    if (_itemTakersInRange.empty()) return;
    _currentRawItemTaker = _itemTakersInRange.front();
    isTakerInRange = true;
    GiveCurrentTakerItemsToCarry();
}

void GivingZone::RegrowPlantModel() {
    engine::Transform* plant = plantModel.Get();
    if (!plant) return;
    // Always back to the plant's own size: a regrowth cut short must not leave it smaller.
    _plantRegrow.Kill();
    plant->SetLocalScale(glm::vec3(0));
    // Lasts as long as the delay before the replacement item, so the plant is back at full size
    // about when that item starts.
    _plantRegrow =
        engine::Tweens(world()).Scale(*plant, _plantModelScale, spawnTimeBetweenItems).SetEase(plantGrowEase);
}

}  // namespace farm::_01_Scripts::Gameplay
