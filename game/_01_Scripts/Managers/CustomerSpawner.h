// CustomerSpawner: the spawn point. Creates a customer whenever the store is below its
// customer maximum: once on request, and at a fixed interval once the tutorial is over.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {
class ObjectTemplate;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
class IntValue;
}  // namespace farm::_01_Scripts::GameDataSystemScripts

namespace farm::_01_Scripts::Managers {

/// Brings customers into the store. One per scene.
class CustomerSpawner : public engine::Component {
public:
    /// True once the main tutorial has passed its first step.
    GameDataSystemScripts::BoolValue* onboardDone = nullptr;
    const engine::ObjectTemplate* customerToSpawn = nullptr;
    /// Customers in the store now (shared with the exit).
    GameDataSystemScripts::IntValue* customerAmountInStore = nullptr;
    /// The store's maximum (raised as shopping spots appear).
    GameDataSystemScripts::IntValue* customerMaxInStore = nullptr;
    /// Seconds (real time) between spawn attempts once spawning runs by itself.
    float customerSpawnDelay = 0;

    /// The scene's spawner (found again when the cached one is gone).
    static CustomerSpawner* Instance();

    /// One spawn attempt: a customer at the spawn point if the store has room.
    void SpawnNewCustomerOnce();
    /// A spawn attempt now, then one every customerSpawnDelay seconds while the spawner lives.
    void StartSelfSpawning();
    bool IsSelfSpawning() const;

    void Awake() override;
    void Start() override;

private:
    engine::DelayedCallHandle _selfSpawning;

    static inline engine::Ref<CustomerSpawner> _instance;
};

}  // namespace farm::_01_Scripts::Managers
