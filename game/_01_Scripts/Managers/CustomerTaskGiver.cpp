/*
 * Turns each newly placed shopping spot into a task customers can draw. A spot leads through its
 * placing zone to an item type, and the first entry of possibleTasks with that type is appended to
 * tasksInUse, from which GetRandomCustomerTask picks. A missing link in that chain leaves the list
 * unchanged.
 */
#include "_01_Scripts/Managers/CustomerTaskGiver.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

CustomerTaskGiver* CustomerTaskGiver::Instance() { return SceneInstance(_instance); }

Gameplay::CustomerTask* CustomerTaskGiver::GetRandomCustomerTask() {
    if (tasksInUse.empty()) return nullptr;
    // The index is used as it comes, so the upper bound has to be exclusive: three tasks need 0, 1
    // or 2.
    const int index = world().random().Range(0, static_cast<int>(tasksInUse.size()));
    return tasksInUse[static_cast<size_t>(index)];
}

void CustomerTaskGiver::UpdateTasksListBasedOnGroceryPlaceSpawned(engine::GameObject* newGroceryPlace) {
    Gameplay::GroceryPlace* place = newGroceryPlace ? newGroceryPlace->GetComponent<Gameplay::GroceryPlace>() : nullptr;
    Gameplay::PlacingZone* zone = place ? place->myPlacingZone.Get() : nullptr;
    if (!zone) return;
    Gameplay::ItemType* kind = zone->GetAcceptableItemType();
    if (!kind) return;
    const auto ofKind = [kind](const Gameplay::CustomerTask* t) { return t && t->itemType == kind; };
    // A second spot of the same kind adds nothing, which keeps the draw even between kinds.
    if (std::any_of(tasksInUse.begin(), tasksInUse.end(), ofKind)) return;
    const auto first = std::find_if(possibleTasks.begin(), possibleTasks.end(), ofKind);
    if (first == possibleTasks.end()) {
        engine::Log::Get().Warning(gameObject()->Path() + ": CustomerTaskGiver has no task for the kind sold at " +
                                   newGroceryPlace->Path());
        return;
    }
    world().assets().Use(*first);
    tasksInUse.push_back(*first);
}

}  // namespace farm::_01_Scripts::Managers
