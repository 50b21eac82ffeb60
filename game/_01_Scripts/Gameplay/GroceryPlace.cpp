/*
 * Keeps customers in arrival order and maps each index in the queue to a standing position. Adding
 * a customer or an availability event from the shelf leads to UpdateWaitingQueue, which sends
 * everyone to the position of their current index and assigns the front customer to the shelf. The
 * shelf's event drives the queue forward, so it has to be subscribed while the component is
 * enabled.
 */
#include "_01_Scripts/Gameplay/GroceryPlace.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"

namespace farm::_01_Scripts::Gameplay {

void GroceryPlace::Awake() {
    _customersInQueue.clear();
    _maxQueueSpots = static_cast<int>(registerQueuePositions.size());
    if (!myPlacingZone)
        engine::Log::Get().Warning(gameObject()->Path() +
                                   ": GroceryPlace has no myPlacingZone; its queue is never served");
}

void GroceryPlace::OnEnable() {
    if (PlacingZone* zone = myPlacingZone.Get()) {
        zone->OnPlacingZoneAvailable.Add(this, &GroceryPlace::PlacingZoneAvailable);
        _subscribedZone = zone;
    }
}

void GroceryPlace::OnDisable() {
    if (PlacingZone* zone = _subscribedZone.Get())
        zone->OnPlacingZoneAvailable.Remove(this, &GroceryPlace::PlacingZoneAvailable);
    _subscribedZone = nullptr;
}

void GroceryPlace::Start() {
    if (OnGroceryPlaceSpawned) OnGroceryPlaceSpawned->RaiseSceneObject(gameObject());
}

// Adding a customer does not check for room, so this must be asked first. With three positions it
// is true for zero to two customers and false at three.
bool GroceryPlace::HasEmptyQueueSpot() { return static_cast<int>(_customersInQueue.size()) != _maxQueueSpots; }

void GroceryPlace::AddCustomerInQueueAndMoveToLastSpot(Characters::Customer* customer) {
    if (!customer) return;
    _customersInQueue.emplace_back(customer);
    // Hidden before the update, which shows it again if this customer turns out to be at the
    // front.
    customer->ActivateTaskUi(false);
    UpdateWaitingQueue();
}

void GroceryPlace::RemoveFirstCustomer() {
    if (_customersInQueue.empty()) return;
    _customersInQueue.erase(_customersInQueue.begin());
}

void GroceryPlace::UpdateWaitingQueue() {
    for (size_t i = 0; i < _customersInQueue.size(); ++i) {
        Characters::Customer* customer = _customersInQueue[i].Get();
        if (!customer) continue;  // keeps its place; customers are only removed when served
        if (i < registerQueuePositions.size()) {
            if (Characters::CustomerWalk* walk = customer->myWalkScript.Get())
                walk->GoToPos(transform().TransformPoint(registerQueuePositions[i]));
        }
        if (i == 0) {
            customer->ActivateTaskUi(true);
            if (PlacingZone* zone = myPlacingZone.Get()) zone->AssignTakerThatWillCome(customer);
        }
    }
}

// The queue moves up before the event is raised, so listeners already find the free place at the
// end.
void GroceryPlace::PlacingZoneAvailable() {
    RemoveFirstCustomer();
    UpdateWaitingQueue();
    if (OnGroceryPlaceHasEmptySpot) OnGroceryPlaceHasEmptySpot->RaiseSceneObject(gameObject());
}

}  // namespace farm::_01_Scripts::Gameplay
