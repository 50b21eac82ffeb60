/*
 * Pairs stockers with shelves by position in two lists that grow as objects announce themselves.
 * Each announcement runs the same assignment pass, which does nothing until Start's delayed call
 * opens the gate and runs it once for everything recorded so far.
 */
#include "_01_Scripts/Managers/StockerJobManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

StockerJobManager* StockerJobManager::Instance() { return SceneInstance(_instance); }

void StockerJobManager::Start() {
    world().DelayedCall(
        kStartDelay,
        [this] {
            _canAssignJobs = true;
            AssignGroceryPlacesToStockers();
        },
        this);
}

void StockerJobManager::AddNewPlacingZoneFromGroceryPlace(engine::GameObject* groceryPlace) {
    const Gameplay::GroceryPlace* spot = groceryPlace ? groceryPlace->GetComponent<Gameplay::GroceryPlace>() : nullptr;
    Gameplay::PlacingZone* shelf = spot ? spot->myPlacingZone.Get() : nullptr;
    if (!shelf) return;
    availableGroceryPlacesList.emplace_back(shelf);
    AssignGroceryPlacesToStockers();
}

void StockerJobManager::AddNewStocker(engine::GameObject* stockerObj) {
    Characters::Stocker* stocker = stockerObj ? stockerObj->GetComponent<Characters::Stocker>() : nullptr;
    if (!stocker) return;
    stockersInStore.emplace_back(stocker);
    AssignGroceryPlacesToStockers();
}

// With three shelves and two idle stockers, stocker 0 gets shelves 0 and 1, and stocker 1 gets
// shelves 1 and 2. Neighbours therefore share a shelf.
void StockerJobManager::AssignGroceryPlacesToStockers() {
    if (!_canAssignJobs) return;
    const int shelves = static_cast<int>(availableGroceryPlacesList.size());
    int i = 0;
    while (i < static_cast<int>(stockersInStore.size())) {
        Characters::Stocker* stocker = stockersInStore[static_cast<size_t>(i)].Get();
        // A stocker that is gone keeps its place in the pairing, as if fully occupied.
        if (!stocker || stocker->IsStockerWorkingMaxPlaces()) {
            i += 1;
            continue;
        }
        if (i > shelves - 1) return;
        // A stocker that has a shelf but is not at its maximum ends the whole pass, so later
        // stockers are not looked at either.
        if (stocker->AmountOfPlacesToWork() >= 1) return;
        stocker->AddPlacingZoneToWork(availableGroceryPlacesList[static_cast<size_t>(i)].Get());
        // No shelf follows this one: with a single shelf, stocker 0 gets just shelf 0.
        if (i >= shelves - 1) return;
        i += 1;
        // The next stocker examined is stocker i, whose first shelf is the one just given.
        stocker->AddPlacingZoneToWork(availableGroceryPlacesList[static_cast<size_t>(i)].Get());
    }
}

}  // namespace farm::_01_Scripts::Managers
