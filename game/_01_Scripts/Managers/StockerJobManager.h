// StockerJobManager: decides which shelves each hired stocker works. It records the shelf of
// every shopping spot and every stocker that announce themselves, and hands shelves to
// stockers that have none, two at a time, walking both lists with one shared index.
#pragma once

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}
namespace farm {
void RegisterManagersTypes();
}
namespace farm::_01_Scripts::Characters {
class Stocker;
}
namespace farm::_01_Scripts::Gameplay {
class PlacingZone;
}

namespace farm::_01_Scripts::Managers {

/// Gives stockers their shelves. One per scene.
class StockerJobManager : public engine::Component {
public:
    /// Seconds after start before the first assignment.
    static constexpr double kStartDelay = 1.0;

    /// Shelves of the announced shopping spots, in announcement order.
    std::vector<engine::Ref<Gameplay::PlacingZone>> availableGroceryPlacesList;
    /// Announced stockers, in announcement order.
    std::vector<engine::Ref<Characters::Stocker>> stockersInStore;

    /// The scene's manager (found again when the cached one is gone).
    static StockerJobManager* Instance();

    /// Relayed from the shopping spots' announcement: records the spot's shelf, then assigns.
    void AddNewPlacingZoneFromGroceryPlace(engine::GameObject* groceryPlace);
    /// Relayed from the stockers' announcement: records the stocker, then assigns.
    void AddNewStocker(engine::GameObject* stockerObj);

    /// False until the start-up delay has passed; assignments wait for it.
    bool CanAssignJobs() const { return _canAssignJobs; }

    void Start() override;

private:
    friend void farm::RegisterManagersTypes();

    /// Stocker k (all earlier ones fully occupied) receives shelves k and k + 1.
    void AssignGroceryPlacesToStockers();

    bool _canAssignJobs = false;

    static inline engine::Ref<StockerJobManager> _instance;
};

}  // namespace farm::_01_Scripts::Managers
