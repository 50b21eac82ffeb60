// Register: a checkout counter with a queue of customers who have finished shopping. It
// walks each queued customer to the position of its rank and switches its customer spot
// (where the money pile's customer trigger sits) on while someone who can work a register
// stands on its cashier spot, or for good once a cashier worker is assigned.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace farm {
void RegisterCheckoutTypes();
}
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::Characters {
class Customer;
}

namespace farm::_01_Scripts::Gameplay {

/// A checkout counter: the queue of paying customers and the switch of its customer spot.
class Register : public engine::Component {
public:
    /// The object carrying the money pile's customer trigger; customers sent here turn to
    /// its facing.
    engine::Ref<engine::Transform> customerTriggerSpot;
    /// Where a cashier worker stands and which way it faces.
    engine::Ref<engine::Transform> cashierTriggerSpot;
    /// Queue positions in the register's local space, front first.
    std::vector<glm::vec3> registerQueuePositions;
    /// Raised once at start with the register's object.
    DataSystem::GameEvent* OnRegisterSpawned = nullptr;

    /// The queue, front first.
    std::vector<engine::Ref<Characters::Customer>> _customersInQueue;
    const std::vector<engine::Ref<Characters::Customer>>& CustomersInQueue() const { return _customersInQueue; }
    /// Number of queue positions.
    int _maxQueueSpots = 0;

    /// Set by the registers manager when it assigns a cashier worker; never cleared.
    bool IsBeingWorkedByCashier() const { return _isBeingWorkedByCashier; }
    void SetIsBeingWorkedByCashier(bool value) { _isBeingWorkedByCashier = value; }

    /// Bound to the cashier spot's trigger relay.
    void TriggerEnterCashier(engine::Transform* other);
    void TriggerExitCashier(engine::Transform* other);

    bool HasEmptyQueueSpot();
    void AddCustomerInQueueAndMoveToLastSpot(Characters::Customer* customer);
    /// Drops the front customer; the money pile calls it when that customer has paid.
    void RemoveFirstCustomer();
    /// Sends every queued customer to its position and shows the front one's bubble.
    void UpdateWaitingQueue();

    engine::Transform* GetCashierTriggerSpot() const { return cashierTriggerSpot.Get(); }
    engine::Transform* GetCustomerTriggerSpot() const { return customerTriggerSpot.Get(); }

    void Start() override;

private:
    friend void farm::RegisterCheckoutTypes();

    void SetCustomerTriggerSpotActive(bool value);

    bool _isBeingWorkedByCashier = false;
};

}  // namespace farm::_01_Scripts::Gameplay
