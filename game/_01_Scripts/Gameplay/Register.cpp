/*
 * Keeps the checkout queue in order and shows or hides the spot where its front customer pays. A
 * joining customer is appended, then the whole queue is sent to the positions matching each rank.
 * Removing the front customer only shortens the list, so the rest move up on the next
 * UpdateWaitingQueue. The customer spot starts hidden and follows the cashier trigger.
 */
#include "_01_Scripts/Gameplay/Register.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Interfaces/ICashier.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Gameplay {

namespace {

bool CarriesCashier(engine::Transform* other) { return Interfaces::RoleOn<Interfaces::ICashier>(other) != nullptr; }

}  // namespace

void Register::Start() {
    if (OnRegisterSpawned)
        OnRegisterSpawned->RaiseSceneObject(gameObject());
    else
        engine::Log::Get().Warning(gameObject()->Path() +
                                   ": Register has no OnRegisterSpawned; no manager will send customers");
    if (!customerTriggerSpot)
        engine::Log::Get().Warning(gameObject()->Path() + ": Register has no customerTriggerSpot");
    SetCustomerTriggerSpotActive(false);
    _customersInQueue.clear();
    _maxQueueSpots = static_cast<int>(registerQueuePositions.size());
}

void Register::TriggerEnterCashier(engine::Transform* other) {
    if (CarriesCashier(other)) SetCustomerTriggerSpotActive(true);
}

void Register::TriggerExitCashier(engine::Transform* other) {
    if (CarriesCashier(other) && !_isBeingWorkedByCashier) SetCustomerTriggerSpotActive(false);
}

void Register::SetCustomerTriggerSpotActive(bool value) {
    // Showing the spot around a customer already standing in it is reported by the trigger
    // as that customer entering, so the front customer pays without stepping out and in.
    if (engine::GameObject* object = Interfaces::ObjectOf(customerTriggerSpot.Get())) object->SetActive(value);
}

bool Register::HasEmptyQueueSpot() { return static_cast<int>(_customersInQueue.size()) < _maxQueueSpots; }

// Room is not checked here, so callers ask HasEmptyQueueSpot first. A customer ranked beyond the
// last position is queued but not sent anywhere.
void Register::AddCustomerInQueueAndMoveToLastSpot(Characters::Customer* customer) {
    if (!customer) return;
    _customersInQueue.emplace_back(customer);
    // Switched off first for every newcomer; UpdateWaitingQueue switches it back on if this
    // customer is at the front.
    customer->ActivateTaskUi(false);
    UpdateWaitingQueue();
}

void Register::RemoveFirstCustomer() {
    if (_customersInQueue.empty()) return;
    _customersInQueue.erase(_customersInQueue.begin());
}

void Register::UpdateWaitingQueue() {
    const size_t positions = registerQueuePositions.size();
    for (size_t i = 0; i < _customersInQueue.size() && i < positions; ++i) {
        Characters::Customer* customer = _customersInQueue[i].Get();
        // An empty entry still holds its rank, so those behind it keep their positions until it is
        // removed.
        if (!customer) continue;
        customer->GoToDestination(transform().TransformPoint(registerQueuePositions[i]));
        if (i == 0) customer->ActivateTaskUi(true);
    }
}

}  // namespace farm::_01_Scripts::Gameplay
