// CustomerTaskGiver: the shopping tasks in use (one per kind some shopping spot sells) and
// the random draw each new customer makes from them.
#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}
namespace farm::_01_Scripts::Gameplay {
class CustomerTask;
}

namespace farm::_01_Scripts::Managers {

/// Hands customers their tasks. One per scene.
class CustomerTaskGiver : public engine::Component {
public:
    /// Every task the store can give, in priority order.
    std::vector<Gameplay::CustomerTask*> possibleTasks;
    /// The tasks customers draw from; grows as spots appear, never shrinks.
    std::vector<Gameplay::CustomerTask*> tasksInUse;

    /// The scene's task giver (found again when the cached one is gone).
    static CustomerTaskGiver* Instance();

    /// A uniformly drawn task in use, or null while none is in use.
    Gameplay::CustomerTask* GetRandomCustomerTask();
    std::vector<Gameplay::CustomerTask*>& GetTasksInUse() { return tasksInUse; }
    /// Brings the first possible task of the spot's kind into use, unless one already is.
    void UpdateTasksListBasedOnGroceryPlaceSpawned(engine::GameObject* newGroceryPlace);

private:
    static inline engine::Ref<CustomerTaskGiver> _instance;
};

}  // namespace farm::_01_Scripts::Managers
