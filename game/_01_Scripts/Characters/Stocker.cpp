/*
 * Runs a worker that keeps shelves filled in a loop: pick the shelf with the most room, walk to a
 * bed that yields its kind, collect, walk to the shelf, and carry leftovers to the trashcan. The
 * zones drive it by calling back into AddItemToCarry, CantGiveYouItems, FinishedGiving and
 * FinishedTrashing, while a repeating timer starts a trip whenever none is under way. The flags
 * for taking, placing and trashing say which leg is active, and CheckPlacingZonesForRestock starts
 * nothing while one of them is set. CustomerWalk does the actual walking.
 */
#include "_01_Scripts/Characters/Stocker.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

namespace farm::_01_Scripts::Characters {

using Gameplay::GivingZone;
using Gameplay::Item;
using Gameplay::ItemType;
using Gameplay::PlacingZone;

void Stocker::Start() {
    const std::string where = gameObject()->Path() + ": Stocker ";
    if (!myItemCarrier) engine::Log::Get().Warning(where + "has no myItemCarrier; it carries nothing");
    if (!customerWalkScript) engine::Log::Get().Warning(where + "has no customerWalkScript; it cannot walk");

    // The job manager may hand us shelves right here, which can already start a trip.
    if (OnNewStockerAdded) OnNewStockerAdded->RaiseSceneObject(gameObject());
    _trashcanReference = world().FindObjectOfType<Gameplay::Trashcan>();

    // The first errand is the trashcan, whether or not anything is carried. If there is no can,
    // the trashing flag stays unset and a trip begun during the event above goes on undisturbed.
    TrashItems();
    if (_isGoingToTrashItems && _isGoingToTakeItems) {
        // The walk to the can replaced that trip; left set, the bed flag would block every
        // later check, and the wanted kind would let beds on the way feed us.
        _isGoingToTakeItems = false;
        _currentItemTypeToTake = nullptr;
        _currentZoneToRestock = nullptr;
        _amountOfItemsToTake = 0;
        _amountOfItemsTakenInThisRound = 0;
        // Makes FinishedTrashing look for work at once to replace the trip cancelled here, rather
        // than leave it to the next timer check.
        _resumeWorkAfterTrashing = true;
    }

    // From this moment AddNewGivingZoneIfValid accepts beds that announce themselves. Beds missed
    // before then are found by the scene scans in AddPlacingZoneToWork and PickGivingZone.
    world().DelayedCall(
        kTakeNewZonesDelay, [this] { _canTakeNewZones = true; }, this);
    world().DelayedCall(
        kRestockCheckInterval,
        [this] {
            PresentItselfAgainAtTheTrashcan();
            CheckPlacingZonesForRestock();
        },
        this, /*repeat*/ true);
}

// Null between trips, since FinishedGiving clears it, and also when the shelf itself is gone.
PlacingZone* Stocker::CurrentZoneToRestock() const { return _currentZoneToRestock.Get(); }

// ---- shelves and beds -----------------------------------------------------------------------

Stocker::ItemTypeGivingZonePairs* Stocker::PairOf(ItemType* itemType) {
    for (ItemTypeGivingZonePairs& pair : itemTypeGivingZonePairs)
        if (pair.itemTypeOfZones == itemType) return &pair;
    return nullptr;
}

std::vector<engine::Ref<GivingZone>> Stocker::FindGivingZonesOfType(ItemType* itemType) const {
    std::vector<GivingZone*> active;
    world().ForEachObject([&](engine::GameObject& object) {
        if (object.activeInHierarchy() && !object.IsDestroying()) object.GetComponents(active);
    });
    // Kinds are asked for after the walk: learning one may build a probe object.
    std::vector<engine::Ref<GivingZone>> found;
    for (GivingZone* zone : active)
        if (zone->GetSpawningItemType() == itemType) found.emplace_back(zone);
    return found;
}

// The first shelf of a kind triggers the scene scan for its beds; later shelves of that kind share
// the same pair. A shelf that arrives in mid-trip is only recorded, and a later check weighs it
// against the others.
void Stocker::AddPlacingZoneToWork(PlacingZone* placingZone) {
    if (!placingZone) return;
    placingZonesToWork.emplace_back(placingZone);
    _amountOfPlacesToWork += 1;
    ItemType* itemType = placingZone->GetAcceptableItemType();
    if (itemType && !PairOf(itemType)) itemTypeGivingZonePairs.emplace_back(itemType, FindGivingZonesOfType(itemType));
    if (!_isGoingToPlaceItems && !_isGoingToTakeItems) CheckPlacingZonesForRestock();
}

void Stocker::AddNewGivingZoneIfValid(engine::GameObject* givingZoneObj) {
    if (!_canTakeNewZones) return;
    GivingZone* zone = givingZoneObj ? givingZoneObj->GetComponent<GivingZone>() : nullptr;
    if (!zone) return;
    ItemType* itemType = zone->GetSpawningItemType();
    if (ItemTypeGivingZonePairs* pair = PairOf(itemType)) {
        auto& zones = pair->givingZonesToTakeFrom;
        // A bed found by the scan may announce itself afterwards; it is one bed, not two.
        if (std::find(zones.begin(), zones.end(), zone) == zones.end()) zones.emplace_back(zone);
    } else if (!itemTypeGivingZonePairs.empty()) {
        // With no pair at all, no shelf has brought a kind to work for, so the bed is dropped; the
        // scan made for the first shelf can still find it.
        itemTypeGivingZonePairs.emplace_back(itemType, std::vector<engine::Ref<GivingZone>>{zone});
    }
    if (!_isGoingToPlaceItems && !_isGoingToTakeItems) CheckPlacingZonesForRestock();
}

// Picks at random among the known beds that are active now. Inactive beds stay in the list and
// become eligible again once they are switched on. The scene is scanned again only when no known
// bed is usable, and null means that the scan found none either.
GivingZone* Stocker::PickGivingZone(ItemType* itemType) {
    ItemTypeGivingZonePairs* pair = PairOf(itemType);
    if (!pair) return nullptr;
    auto usable = [&] {
        std::vector<GivingZone*> zones;
        for (const auto& ref : pair->givingZonesToTakeFrom)
            if (GivingZone* zone = ref.Get(); zone && zone->gameObject()->activeInHierarchy()) zones.push_back(zone);
        return zones;
    };
    std::vector<GivingZone*> zones = usable();
    if (zones.empty()) {
        // A bed that started while announcements were not yet recorded would otherwise leave
        // this shelf unworked for good; look at the scene again.
        for (const auto& found : FindGivingZonesOfType(itemType)) {
            auto& known = pair->givingZonesToTakeFrom;
            if (std::find(known.begin(), known.end(), found) == known.end()) known.push_back(found);
        }
        zones = usable();
    }
    if (zones.empty()) return nullptr;
    // Three usable beds give Range(0, 3), and the index must stay within 0 to 2, so this relies on
    // the integer range leaving out its upper bound. The empty case has to return before this
    // line.
    return zones[static_cast<size_t>(world().random().Range(0, static_cast<int>(zones.size())))];
}

// ---- the trip ---------------------------------------------------------------------------------

void Stocker::CheckPlacingZonesForRestock() {
    if (_isGoingToTakeItems || _isGoingToPlaceItems || _isGoingToTrashItems) return;
    PlacingZone* most = nullptr;
    for (const auto& ref : placingZonesToWork) {
        PlacingZone* zone = ref.Get();
        // Strictly more: on equal room the earlier shelf wins.
        if (zone && (!most || zone->FreeSlots() > most->FreeSlots())) most = zone;
    }
    if (!most) return;
    if (most->FreeSlots() >= 1) {
        CheckTheGivenPlacingZoneForRestock(most);
    } else if (_canGoToNewRandomPlace) {
        if (CustomerWalk* walk = customerWalkScript.Get()) walk->GoToRandomDestination();
        _canGoToNewRandomPlace = false;
    }
}

void Stocker::CheckTheGivenPlacingZoneForRestock(PlacingZone* placingZone) {
    if (!placingZone || placingZone->FreeSlots() <= 0) return;
    // The target, kind and amount are stored before a bed is chosen, because the collecting
    // methods read them later. The amount is the shelf's room at this moment and ignores the
    // carrier's capacity, which AddItemToCarry checks as items arrive.
    _currentZoneToRestock = placingZone;
    _currentItemTypeToTake = placingZone->GetAcceptableItemType();
    _amountOfItemsToTake = placingZone->FreeSlots();
    GivingZone* bed = PickGivingZone(_currentItemTypeToTake);
    if (!bed) return;  // no walking flag: the next check starts over
    WalkTo(bed->transform().position());
    _isGoingToPlaceItems = false;
    _isGoingToTakeItems = true;
    _canGoToNewRandomPlace = true;
}

// Counts the items of this round and decides when to leave the bed: when the wanted amount is
// reached, when the carrier is full or absent, or when collecting takes too long. With 6 wanted
// and room for 4, the stocker leaves with 4.
void Stocker::AddItemToCarry(Item* item) {
    if (!item) return;
    Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    if (carrier) carrier->AddItemToCarry(item, [] {});
    const float now = static_cast<float>(world().time());
    if (_amountOfItemsTakenInThisRound == 0) {
        // The clock starts with the first item rather than on arrival at the bed, so waiting for
        // that item does not use up timeToTakeItems.
        _timeStartCollecting = now;
    } else if (now - _timeStartCollecting > timeToTakeItems) {
        GoToPlacingZoneIfNotGoingAlready();  // the wanted kind stays set
    }
    _amountOfItemsTakenInThisRound += 1;
    if (_amountOfItemsTakenInThisRound == _amountOfItemsToTake || !carrier || carrier->FreeCarryingSlots() <= 0) {
        _currentItemTypeToTake = nullptr;  // the bed stops giving
        GoToPlacingZoneIfNotGoingAlready();
    }
}

// May be called repeatedly: the placing flag turns later calls into no-ops, so the timeout and the
// full-load test in AddItemToCarry can both fire for one item without restarting the walk.
void Stocker::GoToPlacingZoneIfNotGoingAlready() {
    PlacingZone* zone = _currentZoneToRestock.Get();
    if (_isGoingToPlaceItems || !zone) return;
    WalkTo(zone->GetTriggerSpotPos());
    _isGoingToPlaceItems = true;
    _isGoingToTakeItems = false;
}

// The bed has nothing more to give, so the stocker sets off with what it has, without waiting for
// the full amount.
void Stocker::CantGiveYouItems() { GoToPlacingZoneIfNotGoingAlready(); }

// The flags and counters must be reset before the check below, which would otherwise return at
// once. Leftovers mean the shelf did not take everything, and they go to the can before another
// trip may start.
void Stocker::FinishedGiving() {
    _currentZoneToRestock = nullptr;
    _isGoingToPlaceItems = false;
    _isGoingToTakeItems = false;
    _amountOfItemsToTake = 0;
    _amountOfItemsTakenInThisRound = 0;
    if (GetCurrentAmountOfCarryingItems() == 0)
        CheckPlacingZonesForRestock();
    else
        TrashItems();
}

void Stocker::TrashItems() {
    // The can may sit in a part of the store that opened after we started.
    if (!_trashcanReference) _trashcanReference = world().FindObjectOfType<Gameplay::Trashcan>();
    Gameplay::Trashcan* can = _trashcanReference.Get();
    if (!can) {
        engine::Log::Get().Warning("No trashcan!");
        return;
    }
    // Set only once a can is known: the flag blocks new trips until FinishedTrashing clears it, so
    // raising it without a can would leave the stocker idle.
    _isGoingToTrashItems = true;
    WalkTo(can->GetTriggerSpotPos());
}

void Stocker::PresentItselfAgainAtTheTrashcan() {
    if (!_isGoingToTrashItems) return;
    Gameplay::Trashcan* can = _trashcanReference.Get();
    const CustomerWalk* walk = customerWalkScript.Get();
    const engine::NavMeshAgent* agent = walk ? walk->navAgent() : nullptr;
    // Only once we stand there and the can has nobody: another giver walking in replaces
    // us at the can, and standing still in its trigger we would never be taken again.
    if (!can || can->isGiverInRange || !agent || !agent->isStopped()) return;
    can->TriggerEntered(&transform());
}

void Stocker::FinishedTrashing() {
    _isGoingToTrashItems = false;
    if (_resumeWorkAfterTrashing) {
        // Cleared before the check, so the resumption happens once. After an ordinary trashing
        // errand nothing starts here and the repeating timer finds the next trip.
        _resumeWorkAfterTrashing = false;
        CheckPlacingZonesForRestock();
    }
}

void Stocker::WalkTo(const glm::vec3& position) {
    if (CustomerWalk* walk = customerWalkScript.Get()) walk->GoToPos(position);
}

// ---- fields -----------------------------------------------------------------------------------

void Stocker::EnteredField(Fields::Field* field, bool entered) {
    if (!field) return;
    CustomerWalk* walk = customerWalkScript.Get();
    if (entered) {
        _fieldsEntered.emplace_back(field);
        if (engine::GameObject* sickle = sickleObj.Get()) sickle->SetActive(true);
        if (walk) walk->SetToReducedSpeed();
        return;
    }
    auto it = std::find_if(_fieldsEntered.begin(), _fieldsEntered.end(),
                           [field](const engine::Ref<Fields::Field>& r) { return r.Get() == field; });
    if (it != _fieldsEntered.end()) _fieldsEntered.erase(it);
    if (!_fieldsEntered.empty()) return;
    if (engine::GameObject* sickle = sickleObj.Get()) sickle->SetActive(false);
    if (walk) walk->SetToNormalSpeed();
}

// ---- roles: forwarded to the carrier ----------------------------------------------------------

bool Stocker::WantsToTakeThisItemType(ItemType* itemType) {
    return _currentItemTypeToTake && itemType == _currentItemTypeToTake;
}

// No carrier reads as no room, the same answer a full carrier gives.
int Stocker::GetAmountOfFreeCarryingSlots() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->FreeCarryingSlots() : 0;
}

void Stocker::IncreaseAmountOfCarriedItems(int amount) {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->IncreaseAmountOfCarryingItems(amount);
}

// A trigger rather than the bool the player uses, so there is no cutting state to switch off
// afterwards.
void Stocker::PlayForItemTake() {
    if (engine::Animator* a = animator.Get()) a->SetTrigger(Cut);
}

void Stocker::ReorderItemsPositions() {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->ReorderItemsPositions();
}

int Stocker::GetCurrentAmountOfCarryingItems() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->AmountOfCarryingItems() : 0;
}

// Null when there is no carrier or when it offers nothing of this kind; callers must be ready for
// both.
Item* Stocker::GetLastValidItem(ItemType* itemType) {
    Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->GetLastValidItem(itemType) : nullptr;
}

Item* Stocker::GetLastItem() {
    Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->GetLastItem() : nullptr;
}

}  // namespace farm::_01_Scripts::Characters
