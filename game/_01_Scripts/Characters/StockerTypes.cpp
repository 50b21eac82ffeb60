// Content registration of the hired stockers.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Trashcan.h"

// The stocker holds these pairs by value in a vector, so the struct is declared as a record here;
// it is neither a component nor something reached through a Ref.
ENGINE_RECORD(farm::_01_Scripts::Characters::Stocker::ItemTypeGivingZonePairs);

namespace farm {

// Stocker names this function as a friend, which is what lets it take the addresses of the private
// fields below.
void RegisterStockerTypes() {
    using farm::_01_Scripts::Characters::Stocker;
    using Pairs = Stocker::ItemTypeGivingZonePairs;

    // Registered ahead of Stocker, whose itemTypeGivingZonePairs field is a list of this type.
    engine::Register<Pairs>("ItemTypeGivingZonePairs")
        .Field("itemTypeOfZones", &Pairs::itemTypeOfZones)
        .Field("givingZonesToTakeFrom", &Pairs::givingZonesToTakeFrom);

    // The quoted names are the ones content uses and need not match the members:
    // "AmountOfPlacesToWork" binds _amountOfPlacesToWork, so renaming a member leaves content
    // alone while changing the string does not. The lower bound on maxAmountOfPlacesToWork matters
    // because IsStockerWorkingMaxPlaces tests for equality: with a maximum of 2 it is true at 2
    // shelves and false at 3, and a negative maximum could not match a count that starts at 0.
    // _resumeWorkAfterTrashing is not registered, so it stays internal to the class.
    engine::Register<Stocker>("Stocker")
        .Field("myItemCarrier", &Stocker::myItemCarrier)
        .Field("customerWalkScript", &Stocker::customerWalkScript)
        .Field("animator", &Stocker::animator)
        .Field("sickleObj", &Stocker::sickleObj)
        .Field("placingZonesToWork", &Stocker::placingZonesToWork)
        .Field("itemTypeGivingZonePairs", &Stocker::itemTypeGivingZonePairs)
        .Field("_trashcanReference", &Stocker::_trashcanReference)
        .Field("maxAmountOfPlacesToWork", &Stocker::maxAmountOfPlacesToWork, engine::FieldRange::AtLeast(0))
        .Field("timeToTakeItems", &Stocker::timeToTakeItems)
        .Field("_timeStartCollecting", &Stocker::_timeStartCollecting)
        .Field("OnNewStockerAdded", &Stocker::OnNewStockerAdded)
        .Field("AmountOfPlacesToWork", &Stocker::_amountOfPlacesToWork)
        .Field("_currentZoneToRestock", &Stocker::_currentZoneToRestock)
        .Field("_amountOfItemsToTake", &Stocker::_amountOfItemsToTake)
        .Field("_amountOfItemsTakenInThisRound", &Stocker::_amountOfItemsTakenInThisRound)
        .Field("_isGoingToPlaceItems", &Stocker::_isGoingToPlaceItems)
        .Field("_isGoingToTakeItems", &Stocker::_isGoingToTakeItems)
        .Field("_isGoingToTrashItems", &Stocker::_isGoingToTrashItems)
        .Field("_currentItemTypeToTake", &Stocker::_currentItemTypeToTake)
        .Field("_canTakeNewZones", &Stocker::_canTakeNewZones)
        .Field("_canGoToNewRandomPlace", &Stocker::_canGoToNewRandomPlace)
        .Field("_fieldsEntered", &Stocker::_fieldsEntered)
        .Method("AddNewGivingZoneIfValid", &Stocker::AddNewGivingZoneIfValid)
        .Method("CheckPlacingZonesForRestock", &Stocker::CheckPlacingZonesForRestock)
        .Method("FinishedGiving", &Stocker::FinishedGiving)
        .Method("FinishedTrashing", &Stocker::FinishedTrashing);
}

}  // namespace farm
