// Stocker: a hired worker that keeps its shelves filled. It picks the shelf of its list with
// the most room, walks to a random bed of that shelf's kind, collects what the shelf lacks
// (or until its stack is full, or a time limit runs out), hands the items over at the shelf
// and carries any leftovers to the trash can. Beds, shelves and the trash can meet it
// through the same roles as the player.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::Fields {
class Field;
}
namespace farm::_01_Scripts::Gameplay {
class GivingZone;
class ItemCarrier;
class PlacingZone;
class Trashcan;
}  // namespace farm::_01_Scripts::Gameplay

namespace farm {
void RegisterStockerTypes();
}

namespace farm::_01_Scripts::Characters {

class CustomerWalk;

/// A worker that restocks the shelves the job manager gives it from the beds of their kinds.
class Stocker : public engine::Component, public Interfaces::IRawItemTaker, public Interfaces::IItemGiver {
public:
    /// The beds of one kind the stocker may take from.
    struct ItemTypeGivingZonePairs {
        Gameplay::ItemType* itemTypeOfZones = nullptr;
        std::vector<engine::Ref<Gameplay::GivingZone>> givingZonesToTakeFrom;

        ItemTypeGivingZonePairs() = default;
        /// Keeps its own copy of the list.
        ItemTypeGivingZonePairs(Gameplay::ItemType* itemType,
                                const std::vector<engine::Ref<Gameplay::GivingZone>>& givingZones)
            : itemTypeOfZones(itemType), givingZonesToTakeFrom(givingZones) {}
    };

    /// Animation trigger fired each time a bed hands the stocker an item.
    static inline const std::string Cut{"Cut"};
    /// Seconds after start before announced beds are recorded.
    static constexpr double kTakeNewZonesDelay = 1.0;
    /// Seconds between two restock checks (real time).
    static constexpr double kRestockCheckInterval = 5.0;

    engine::Ref<Gameplay::ItemCarrier> myItemCarrier;
    engine::Ref<CustomerWalk> customerWalkScript;
    engine::Ref<engine::Animator> animator;
    /// Shown while the stocker is inside at least one field.
    engine::Ref<engine::GameObject> sickleObj;
    /// The shelves this stocker works, in assignment order.
    std::vector<engine::Ref<Gameplay::PlacingZone>> placingZonesToWork;
    /// Per kind, the beds the stocker may take from.
    std::vector<ItemTypeGivingZonePairs> itemTypeGivingZonePairs;
    /// Number of shelves at which the job manager counts the stocker as fully occupied.
    int maxAmountOfPlacesToWork = 2;
    /// Seconds one collecting trip may last, counted from the arrival of its first item.
    float timeToTakeItems = 0;
    /// Raised at start with the stocker's object, so the job manager records it.
    DataSystem::GameEvent* OnNewStockerAdded = nullptr;

    /// Shelves assigned so far.
    int AmountOfPlacesToWork() const { return _amountOfPlacesToWork; }
    /// True when exactly maxAmountOfPlacesToWork shelves are assigned.
    bool IsStockerWorkingMaxPlaces() const { return _amountOfPlacesToWork == maxAmountOfPlacesToWork; }
    /// Adds a shelf to work; an idle stocker looks for work at once.
    void AddPlacingZoneToWork(Gameplay::PlacingZone* placingZone);
    /// Relayed from the beds' announcement: records a newly started bed.
    void AddNewGivingZoneIfValid(engine::GameObject* givingZoneObj);
    /// Starts a trip for the shelf with the most room, unless a trip or trash walk is on.
    void CheckPlacingZonesForRestock();

    // Runtime state, for inspection.
    Gameplay::PlacingZone* CurrentZoneToRestock() const;
    Gameplay::ItemType* CurrentItemTypeToTake() const { return _currentItemTypeToTake; }
    int AmountOfItemsToTake() const { return _amountOfItemsToTake; }
    int AmountOfItemsTakenInThisRound() const { return _amountOfItemsTakenInThisRound; }
    bool IsGoingToPlaceItems() const { return _isGoingToPlaceItems; }
    bool IsGoingToTakeItems() const { return _isGoingToTakeItems; }
    bool IsGoingToTrashItems() const { return _isGoingToTrashItems; }
    bool CanTakeNewZones() const { return _canTakeNewZones; }
    size_t FieldsEnteredCount() const { return _fieldsEntered.size(); }

    // IRawItemTaker
    bool WantsToTakeThisItemType(Gameplay::ItemType* itemType) override;
    void EnteredField(Fields::Field* field, bool entered) override;
    bool CanTakeItems() override { return true; }
    void CantGiveYouItems() override;

    // IItemTaker
    int GetAmountOfFreeCarryingSlots() override;
    void IncreaseAmountOfCarriedItems(int amount) override;
    void AddItemToCarry(Gameplay::Item* item) override;
    void PlayForItemTake() override;
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }

    // IItemGiver
    void FinishedGiving() override;
    void FinishedTrashing() override;
    void ReorderItemsPositions() override;
    int GetCurrentAmountOfCarryingItems() override;
    Gameplay::Item* GetLastValidItem(Gameplay::ItemType* itemType) override;
    Gameplay::Item* GetLastItem() override;
    bool CanGiveItem() override { return true; }

    void Start() override;

private:
    friend void farm::RegisterStockerTypes();

    void CheckTheGivenPlacingZoneForRestock(Gameplay::PlacingZone* placingZone);
    void GoToPlacingZoneIfNotGoingAlready();
    void TrashItems();
    /// A stocker waiting at an idle can that is not emptying it offers itself again.
    void PresentItselfAgainAtTheTrashcan();
    void WalkTo(const glm::vec3& position);
    ItemTypeGivingZonePairs* PairOf(Gameplay::ItemType* itemType);
    /// Every active bed of the scene whose item is of that kind, in hierarchy order.
    std::vector<engine::Ref<Gameplay::GivingZone>> FindGivingZonesOfType(Gameplay::ItemType* itemType) const;
    Gameplay::GivingZone* PickGivingZone(Gameplay::ItemType* itemType);

    engine::Ref<Gameplay::Trashcan> _trashcanReference;
    float _timeStartCollecting = 0;
    int _amountOfPlacesToWork = 0;
    engine::Ref<Gameplay::PlacingZone> _currentZoneToRestock;
    int _amountOfItemsToTake = 0;
    int _amountOfItemsTakenInThisRound = 0;
    bool _isGoingToPlaceItems = false;
    bool _isGoingToTakeItems = false;
    bool _isGoingToTrashItems = false;
    Gameplay::ItemType* _currentItemTypeToTake = nullptr;
    bool _canTakeNewZones = false;
    bool _canGoToNewRandomPlace = false;
    std::vector<engine::Ref<Fields::Field>> _fieldsEntered;
    /// The start-up trash walk replaced a trip begun during the announcement; work resumes
    /// as soon as the can is done.
    bool _resumeWorkAfterTrashing = false;
};

}  // namespace farm::_01_Scripts::Characters
