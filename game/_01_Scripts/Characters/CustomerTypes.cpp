// Content registration of the customers' side of the store: walking, the customer, the
// shopping spots and the managers that spawn, place, task and remove customers.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/Animator.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Managers/CustomerExit.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"

ENGINE_RECORD(farm::_01_Scripts::Managers::CustomerGroceryFinder::GroceryPlaces);

namespace farm {

void RegisterCustomerTypes() {
    using farm::_01_Scripts::Characters::Customer;
    using farm::_01_Scripts::Characters::CustomerWalk;
    using farm::_01_Scripts::Gameplay::GroceryPlace;
    using namespace farm::_01_Scripts::Managers;

    engine::Register<CustomerWalk>("CustomerWalk")
        .Field("animator", &CustomerWalk::animator)
        .Field("roamingRadius", &CustomerWalk::roamingRadius)
        .Field("roamingWorldCenter", &CustomerWalk::roamingWorldCenter)
        .Field("minWaitTimeBetweenRandomWalks", &CustomerWalk::minWaitTimeBetweenRandomWalks)
        .Field("maxWaitTimeBetweenRandomWalks", &CustomerWalk::maxWaitTimeBetweenRandomWalks)
        .Field("normalWalkSpeed", &CustomerWalk::normalWalkSpeed)
        .Field("reducedWalkSpeed", &CustomerWalk::reducedWalkSpeed)
        .Field("_navAgent", &CustomerWalk::_navAgent)
        .Field("_targetToRotateTo", &CustomerWalk::_targetToRotateTo)
        .Field("ShouldWanderAround", &CustomerWalk::_shouldWanderAround)
        .Method("GoToPos", &CustomerWalk::GoToPos)
        .Method("SetTargetToRotateTowardsEnd", &CustomerWalk::SetTargetToRotateTowardsEnd)
        .Method("GoToRandomDestination", &CustomerWalk::GoToRandomDestination)
        .Method("SetToNormalSpeed", &CustomerWalk::SetToNormalSpeed)
        .Method("SetToReducedSpeed", &CustomerWalk::SetToReducedSpeed);

    engine::Register<Customer>("Customer")
        .Field("taskCanvas", &Customer::taskCanvas)
        .Field("taskImage", &Customer::taskImage)
        .Field("taskAmountTxt", &Customer::taskAmountTxt)
        .Field("myItemCarrier", &Customer::myItemCarrier)
        .Field("myWalkScript", &Customer::myWalkScript)
        .Field("_myTask", &Customer::_myTask)
        .Field("_taskNeedAmount", &Customer::_taskNeedAmount)
        .Field("IsTaskCompleted", &Customer::_isTaskCompleted)
        .Field("ShouldBeDestroyed", &Customer::_shouldBeDestroyed)
        .Method("GoToDestination", &Customer::GoToDestination)
        .Method("WanderAround", &Customer::WanderAround)
        .Method("SetTargetToRotateTo", &Customer::SetTargetToRotateTo)
        .Method("ActivateTaskUi", &Customer::ActivateTaskUi)
        .Method("ExitTheStore", &Customer::ExitTheStore);

    engine::Register<GroceryPlace>("GroceryPlace")
        .Field("myPlacingZone", &GroceryPlace::myPlacingZone)
        .Field("registerQueuePositions", &GroceryPlace::registerQueuePositions)
        .Field("OnGroceryPlaceSpawned", &GroceryPlace::OnGroceryPlaceSpawned)
        .Field("OnGroceryPlaceHasEmptySpot", &GroceryPlace::OnGroceryPlaceHasEmptySpot)
        .Field("_customersInQueue", &GroceryPlace::_customersInQueue)
        .Field("_maxQueueSpots", &GroceryPlace::_maxQueueSpots)
        .Method("AddCustomerInQueueAndMoveToLastSpot", &GroceryPlace::AddCustomerInQueueAndMoveToLastSpot)
        .Method("RemoveFirstCustomer", &GroceryPlace::RemoveFirstCustomer)
        .Method("UpdateWaitingQueue", &GroceryPlace::UpdateWaitingQueue);

    engine::Register<CustomerSpawner>("CustomerSpawner")
        .Field("onboardDone", &CustomerSpawner::onboardDone)
        .Field("customerToSpawn", &CustomerSpawner::customerToSpawn)
        .Field("customerAmountInStore", &CustomerSpawner::customerAmountInStore)
        .Field("customerMaxInStore", &CustomerSpawner::customerMaxInStore)
        .Field("customerSpawnDelay", &CustomerSpawner::customerSpawnDelay)
        .Method("SpawnNewCustomerOnce", &CustomerSpawner::SpawnNewCustomerOnce)
        .Method("StartSelfSpawning", &CustomerSpawner::StartSelfSpawning);

    engine::Register<CustomerExit>("CustomerExit").Field("customerAmountInStore", &CustomerExit::customerAmountInStore);

    engine::Register<CustomerTaskGiver>("CustomerTaskGiver")
        .Field("possibleTasks", &CustomerTaskGiver::possibleTasks)
        .Field("tasksInUse", &CustomerTaskGiver::tasksInUse)
        .Method("UpdateTasksListBasedOnGroceryPlaceSpawned",
                &CustomerTaskGiver::UpdateTasksListBasedOnGroceryPlaceSpawned);

    engine::Register<CustomerGroceryFinder::GroceryPlaces>("GroceryPlaces")
        .Field("itemType", &CustomerGroceryFinder::GroceryPlaces::itemType)
        .Field("groceryPlace", &CustomerGroceryFinder::GroceryPlaces::groceryPlace);

    engine::Register<CustomerGroceryFinder>("CustomerGroceryFinder")
        .Field("customerMaxInStore", &CustomerGroceryFinder::customerMaxInStore)
        .Field("availableGroceryPlacesList", &CustomerGroceryFinder::availableGroceryPlacesList)
        .Field("customerWaitingList", &CustomerGroceryFinder::customerWaitingList)
        .Method("AddNewGroceryPlace", &CustomerGroceryFinder::AddNewGroceryPlace)
        .Method("GroceryPlaceAvailable", &CustomerGroceryFinder::GroceryPlaceAvailable)
        .Method("AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting",
                &CustomerGroceryFinder::AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting);
}

}  // namespace farm
