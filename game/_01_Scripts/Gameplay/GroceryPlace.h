// GroceryPlace: the queue of customers in front of one shelf. It walks each customer to the
// place of its rank, shows the front customer's bubble and hands that customer to the shelf;
// when the shelf has served it, everybody moves up and the spot announces a free place.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::Characters {
class Customer;
}
namespace farm {
void RegisterCheckoutTypes();
}

namespace farm::_01_Scripts::Gameplay {

class PlacingZone;

/// A shopping spot: one shelf's customer queue, front first.
class GroceryPlace : public engine::Component {
public:
    /// The shelf this queue buys from; its kind is the spot's kind.
    engine::Ref<PlacingZone> myPlacingZone;
    /// Queue places in the spot's local space, front first; their number is the queue length.
    std::vector<glm::vec3> registerQueuePositions;
    /// Raised at start with this object, so managers learn the spot exists.
    DataSystem::GameEvent* OnGroceryPlaceSpawned = nullptr;
    /// Raised with this object each time the front customer has been served.
    DataSystem::GameEvent* OnGroceryPlaceHasEmptySpot = nullptr;

    bool HasEmptyQueueSpot();
    void AddCustomerInQueueAndMoveToLastSpot(Characters::Customer* customer);
    void RemoveFirstCustomer();
    /// Sends every queued customer to its place and (re)assigns the front one to the shelf.
    void UpdateWaitingQueue();
    int GetMaxAmountOfQueuePositions() const { return _maxQueueSpots; }
    /// The queue, front first.
    const std::vector<engine::Ref<Characters::Customer>>& CustomersInQueue() const { return _customersInQueue; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend void farm::RegisterCheckoutTypes();

    void PlacingZoneAvailable();

    std::vector<engine::Ref<Characters::Customer>> _customersInQueue;
    int _maxQueueSpots = 0;
    /// The shelf whose event we listen to (content may swap myPlacingZone meanwhile).
    engine::Ref<PlacingZone> _subscribedZone;
};

}  // namespace farm::_01_Scripts::Gameplay
