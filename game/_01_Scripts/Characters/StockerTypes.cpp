// Content registration of the hired stockers and the manager that gives them shelves.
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
#include "_01_Scripts/Managers/StockerJobManager.h"

ENGINE_RECORD(farm::_01_Scripts::Characters::Stocker::ItemTypeGivingZonePairs);

namespace farm {

void RegisterStockerTypes() {
    using farm::_01_Scripts::Characters::Stocker;
    using farm::_01_Scripts::Managers::StockerJobManager;
    using Pairs = Stocker::ItemTypeGivingZonePairs;

    engine::Register<Pairs>("ItemTypeGivingZonePairs")
        .Field("itemTypeOfZones", &Pairs::itemTypeOfZones)
        .Field("givingZonesToTakeFrom", &Pairs::givingZonesToTakeFrom);

    engine::Register<Stocker>("Stocker")
        .Field("myItemCarrier", &Stocker::myItemCarrier)
        .Field("customerWalkScript", &Stocker::customerWalkScript)
        .Field("animator", &Stocker::animator)
        .Field("sickleObj", &Stocker::sickleObj)
        .Field("placingZonesToWork", &Stocker::placingZonesToWork)
        .Field("itemTypeGivingZonePairs", &Stocker::itemTypeGivingZonePairs)
        .Field("_trashcanReference", &Stocker::_trashcanReference)
        .Field("maxAmountOfPlacesToWork", &Stocker::maxAmountOfPlacesToWork)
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

    engine::Register<StockerJobManager>("StockerJobManager")
        .Field("availableGroceryPlacesList", &StockerJobManager::availableGroceryPlacesList)
        .Field("stockersInStore", &StockerJobManager::stockersInStore)
        .Field("_canAssignJobs", &StockerJobManager::_canAssignJobs)
        .Method("AddNewPlacingZoneFromGroceryPlace", &StockerJobManager::AddNewPlacingZoneFromGroceryPlace)
        .Method("AddNewStocker", &StockerJobManager::AddNewStocker);
}

}  // namespace farm
