// Content registration of the store managers: customers spawned, placed, tasked and let out,
// registers and cashiers, stockers' jobs, and the progression of unlocks.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/PlayCamera.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Managers/Cashier.h"
#include "_01_Scripts/Managers/CustomerExit.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"
#include "_01_Scripts/Managers/ProgressionUnlockerManager.h"
#include "_01_Scripts/Managers/RegistersManager.h"
#include "_01_Scripts/Managers/StockerJobManager.h"

ENGINE_RECORD(farm::_01_Scripts::Managers::CustomerGroceryFinder::GroceryPlaces);
// UnlockerEvent is a plain struct held by value in the manager's unlockerEvents list, not a
// component of its own.
ENGINE_RECORD(farm::_01_Scripts::Managers::ProgressionUnlockerManager::UnlockerEvent);

namespace farm {

// One block per manager, in the order of the store's subsystems.
void RegisterManagersTypes() {
    using namespace farm::_01_Scripts::Managers;

    // The quoted names are separate from the C++ identifiers, so renaming a member does not rename
    // what content sees. The running timer handle, _selfSpawning, is not registered. A delay of 0
    // is within the declared range, a negative one is not.
    engine::Register<CustomerSpawner>("CustomerSpawner")
        .Field("onboardDone", &CustomerSpawner::onboardDone)
        .Field("customerToSpawn", &CustomerSpawner::customerToSpawn)
        .Field("customerAmountInStore", &CustomerSpawner::customerAmountInStore)
        .Field("customerMaxInStore", &CustomerSpawner::customerMaxInStore)
        .Field("customerSpawnDelay", &CustomerSpawner::customerSpawnDelay, engine::FieldRange::AtLeast(0))
        .Method("SpawnNewCustomerOnce", &CustomerSpawner::SpawnNewCustomerOnce)
        .Method("StartSelfSpawning", &CustomerSpawner::StartSelfSpawning);

    // The counter is also a field of CustomerSpawner. Both have to point at the same IntValue, or
    // customers leaving would not make room for new ones.
    engine::Register<CustomerExit>("CustomerExit").Field("customerAmountInStore", &CustomerExit::customerAmountInStore);

    // The order of possibleTasks matters: of two tasks for the same item type, the earlier one is
    // brought into use. Tasks that content already lists in tasksInUse count as well and keep a
    // second task of their type from being added.
    engine::Register<CustomerTaskGiver>("CustomerTaskGiver")
        .Field("possibleTasks", &CustomerTaskGiver::possibleTasks)
        .Field("tasksInUse", &CustomerTaskGiver::tasksInUse)
        .Method("UpdateTasksListBasedOnGroceryPlaceSpawned",
                &CustomerTaskGiver::UpdateTasksListBasedOnGroceryPlaceSpawned);

    // One entry of the finder's data, registered as a type with its own two fields, apart from the
    // finder itself.
    engine::Register<CustomerGroceryFinder::GroceryPlaces>("GroceryPlaces")
        .Field("itemType", &CustomerGroceryFinder::GroceryPlaces::itemType)
        .Field("groceryPlace", &CustomerGroceryFinder::GroceryPlaces::groceryPlace);

    // customerMaxInStore is a field here and on CustomerSpawner. Content has to point both at the
    // same value for the spawner to see a limit changed through this one.
    engine::Register<CustomerGroceryFinder>("CustomerGroceryFinder")
        .Field("customerMaxInStore", &CustomerGroceryFinder::customerMaxInStore)
        .Field("availableGroceryPlacesList", &CustomerGroceryFinder::availableGroceryPlacesList)
        .Field("customerWaitingList", &CustomerGroceryFinder::customerWaitingList)
        .Method("AddNewGroceryPlace", &CustomerGroceryFinder::AddNewGroceryPlace)
        .Method("GroceryPlaceAvailable", &CustomerGroceryFinder::GroceryPlaceAvailable)
        .Method("AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting",
                &CustomerGroceryFinder::AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting);

    // The private _checkingForRegisters is reachable through the header's friend declaration. It
    // should load as false: with true and no check running, PointMeToRegisterOrKeepMeWaiting would
    // add customers to the waiting list without starting the checks that place them.
    engine::Register<RegistersManager>("RegistersManager")
        .Field("registerSprite", &RegistersManager::registerSprite)
        .Field("registers", &RegistersManager::registers)
        .Field("customersWaitingForRegister", &RegistersManager::customersWaitingForRegister)
        .Field("_checkingForRegisters", &RegistersManager::_checkingForRegisters)
        .Method("AddNewRegister", &RegistersManager::AddNewRegister)
        .Method("PointMeToRegisterOrKeepMeWaiting", &RegistersManager::PointMeToRegisterOrKeepMeWaiting)
        .Method("AssignMeToRegisterToWorkIt", &RegistersManager::AssignMeToRegisterToWorkIt);

    // RegistersManager calls these two methods in this order when it gives a cashier a register:
    // first the walk, then the transform to turn to.
    engine::Register<Cashier>("Cashier")
        .Field("myWalkScript", &Cashier::myWalkScript)
        .Method("GoToDestination", &Cashier::GoToDestination)
        .Method("SetTargetToRotateTo", &Cashier::SetTargetToRotateTo);

    // _canAssignJobs is private too and should load as false. Start sets it after kStartDelay, and
    // a loaded true would let the first announcement hand out shelves before that.
    engine::Register<StockerJobManager>("StockerJobManager")
        .Field("availableGroceryPlacesList", &StockerJobManager::availableGroceryPlacesList)
        .Field("stockersInStore", &StockerJobManager::stockersInStore)
        .Field("_canAssignJobs", &StockerJobManager::_canAssignJobs)
        .Method("AddNewPlacingZoneFromGroceryPlace", &StockerJobManager::AddNewPlacingZoneFromGroceryPlace)
        .Method("AddNewStocker", &StockerJobManager::AddNewStocker);

    // An entry without an unlocker subscribes to nothing, and one with an empty object list does
    // nothing when its tile unlocks.
    engine::Register<ProgressionUnlockerManager::UnlockerEvent>("UnlockerEvent")
        .Field("unlocker", &ProgressionUnlockerManager::UnlockerEvent::unlocker)
        .Field("toActivateOnUnlockerUnlocked",
               &ProgressionUnlockerManager::UnlockerEvent::toActivateOnUnlockerUnlocked);
    // OnEnable overwrites _originalFollow, so a loaded value does not last. The two times add up
    // while the input is locked: with initialCamDelay 1, camWaitTime 2 and three objects, a
    // showcase takes 1 + 3 * 2 = 7 seconds.
    engine::Register<ProgressionUnlockerManager>("ProgressionUnlockerManager")
        .Field("currentPlayCam", &ProgressionUnlockerManager::currentPlayCam)
        .Field("canUseInput", &ProgressionUnlockerManager::canUseInput)
        .Field("_originalFollow", &ProgressionUnlockerManager::_originalFollow)
        .Field("initialCamDelay", &ProgressionUnlockerManager::initialCamDelay, engine::FieldRange::AtLeast(0))
        .Field("camWaitTime", &ProgressionUnlockerManager::camWaitTime, engine::FieldRange::AtLeast(0))
        .Field("useCamShowcase", &ProgressionUnlockerManager::useCamShowcase)
        .Field("unlockerEvents", &ProgressionUnlockerManager::unlockerEvents);
}

}  // namespace farm
