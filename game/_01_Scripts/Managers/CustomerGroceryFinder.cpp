/*
 * Matches customers to shopping places by item kind. Registered places and waiting customers sit
 * in two lists: a new customer is tried against the places at once and joins the waiting list if
 * none fits. When a place reports room, the waiting list is searched and one customer goes through
 * the same assignment again.
 */
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

CustomerGroceryFinder::GroceryPlaces::GroceryPlaces(Gameplay::ItemType* type, Gameplay::GroceryPlace* place)
    : itemType(type), groceryPlace(place) {}

CustomerGroceryFinder* CustomerGroceryFinder::Instance() { return SceneInstance(_instance); }

void CustomerGroceryFinder::Awake() {
    if (customerMaxInStore)
        world().assets().Use(customerMaxInStore);
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": CustomerGroceryFinder has no customerMaxInStore");
}

// Call this once per place: each call appends an entry and raises the maximum, so registering a
// place with 4 queue positions twice would add 8.
void CustomerGroceryFinder::AddNewGroceryPlace(engine::GameObject* groceryPlaceObj) {
    Gameplay::GroceryPlace* place = groceryPlaceObj ? groceryPlaceObj->GetComponent<Gameplay::GroceryPlace>() : nullptr;
    if (!place) return;
    Gameplay::PlacingZone* zone = place->myPlacingZone.Get();
    // A place without a zone is stored with a null kind, which matches no customer, because the
    // searches below require a kind that isn't null.
    availableGroceryPlacesList.emplace_back(zone ? zone->GetAcceptableItemType() : nullptr, place);
    if (customerMaxInStore) customerMaxInStore->AddAmount(place->GetMaxAmountOfQueuePositions());
}

// The choice isn't random: the first match in registration order wins. A customer without a kind
// goes straight to waiting.
void CustomerGroceryFinder::AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting(Characters::Customer* customer) {
    if (!customer) return;
    Gameplay::ItemType* kind = customer->GetMyItemType();
    for (const GroceryPlaces& entry : availableGroceryPlacesList) {
        Gameplay::GroceryPlace* place = entry.groceryPlace.Get();
        if (!place || !kind || entry.itemType != kind || !place->HasEmptyQueueSpot()) continue;
        customer->WanderAround(false);
        place->AddCustomerInQueueAndMoveToLastSpot(customer);
        return;
    }
    customerWaitingList.emplace_back(customer);
    customer->WanderAround(true);
}

void CustomerGroceryFinder::GroceryPlaceAvailable() {
    // Waiting customers are never destroyed in play; a stale entry must not block the list.
    std::erase_if(customerWaitingList, [](const engine::Ref<Characters::Customer>& c) { return !c; });
    for (size_t i = 0; i < customerWaitingList.size(); ++i) {
        Characters::Customer* customer = customerWaitingList[i].Get();
        Gameplay::ItemType* kind = customer->GetMyItemType();
        const auto sells = [kind](const GroceryPlaces& e) { return e.groceryPlace && e.itemType == kind; };
        const bool sold =
            kind && std::any_of(availableGroceryPlacesList.begin(), availableGroceryPlacesList.end(), sells);
        // A customer whose kind no registered place sells keeps its position, so it doesn't hold
        // up those behind it.
        if (!sold) continue;
        // Assignment can only append to the waiting list, so index i still names the old entry
        // afterwards. With A and B waiting and A finding no room, the list becomes A, B, A and the
        // erase leaves B, A.
        AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting(customer);
        // The old entry; a customer that found every spot full was appended again at the end.
        customerWaitingList.erase(customerWaitingList.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

}  // namespace farm::_01_Scripts::Managers
