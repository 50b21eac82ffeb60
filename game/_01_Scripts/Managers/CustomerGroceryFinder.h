// CustomerGroceryFinder: the registry of shopping spots. It raises the store's customer
// maximum as spots appear, puts each customer in the first spot of its kind with room, and
// keeps the others waiting (roaming) until a spot reports a free place.
#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
}
namespace farm::_01_Scripts::Gameplay {
class GroceryPlace;
class ItemType;
}  // namespace farm::_01_Scripts::Gameplay
namespace farm::_01_Scripts::Characters {
class Customer;
}

namespace farm::_01_Scripts::Managers {

/// Sends customers to shopping spots. One per scene.
class CustomerGroceryFinder : public engine::Component {
public:
    /// One registered spot and the kind its shelf sells (read once, at registration).
    struct GroceryPlaces {
        Gameplay::ItemType* itemType = nullptr;
        engine::Ref<Gameplay::GroceryPlace> groceryPlace;

        GroceryPlaces() = default;
        GroceryPlaces(Gameplay::ItemType* type, Gameplay::GroceryPlace* place);
    };

    /// The store's customer maximum; raised here, read by the spawner.
    GameDataSystemScripts::IntValue* customerMaxInStore = nullptr;
    /// Registered spots in registration order.
    std::vector<GroceryPlaces> availableGroceryPlacesList;
    /// Customers waiting for a queue place, oldest first.
    std::vector<engine::Ref<Characters::Customer>> customerWaitingList;

    /// The scene's grocery finder (found again when the cached one is gone).
    static CustomerGroceryFinder* Instance();

    /// Registers the spot on groceryPlaceObj and adds its queue length to the maximum.
    void AddNewGroceryPlace(engine::GameObject* groceryPlaceObj);
    /// A spot has a free place: serves at most one waiting customer.
    void GroceryPlaceAvailable();
    /// Queues the customer at the first spot of its kind with room, or keeps it waiting.
    void AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting(Characters::Customer* customer);

    void Awake() override;

private:
    static inline engine::Ref<CustomerGroceryFinder> _instance;
};

}  // namespace farm::_01_Scripts::Managers
