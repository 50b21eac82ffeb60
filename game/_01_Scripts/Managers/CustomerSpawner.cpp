/*
 * Fills the store with customers at a steady pace, up to a shared maximum. StartSelfSpawning tries
 * one spawn immediately and sets up a timer that calls the same spawn method, so each attempt
 * checks the limit afresh. The current count goes up here and down in CustomerExit, while
 * CustomerGroceryFinder raises the maximum as places register.
 */
#include "_01_Scripts/Managers/CustomerSpawner.h"

#include "StatNames.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

CustomerSpawner* CustomerSpawner::Instance() { return SceneInstance(_instance); }

void CustomerSpawner::Awake() {
    auto& log = engine::Log::Get();
    const std::string where = gameObject()->Path() + ": CustomerSpawner ";
    if (onboardDone) world().assets().Use(onboardDone);
    if (customerAmountInStore)
        world().assets().Use(customerAmountInStore);
    else
        log.Warning(where + "has no customerAmountInStore; it spawns nobody");
    if (customerMaxInStore)
        world().assets().Use(customerMaxInStore);
    else
        log.Warning(where + "has no customerMaxInStore; it spawns nobody");
    if (!customerToSpawn) log.Warning(where + "has no customerToSpawn; it spawns nobody");
    world().Service<engine::Stats>().Declare(stats::kCustomersSpawned);
}

// If onboardDone is missing or still false, nothing starts here and spawning waits for a call to
// StartSelfSpawning.
void CustomerSpawner::Start() {
    if (onboardDone && onboardDone->Value) StartSelfSpawning();
}

void CustomerSpawner::SpawnNewCustomerOnce() {
    if (!customerToSpawn || !customerAmountInStore || !customerMaxInStore) return;
    // Below the maximum, not merely different from it: a count that somehow got above it
    // must not let the store fill without end.
    if (customerAmountInStore->Value >= customerMaxInStore->Value) return;
    // The count rises only after Instantiate succeeds, so a failed spawn takes up no room. With a
    // maximum of 6, a count of 5 allows one more and a count of 6 allows none.
    if (!world().Instantiate(*customerToSpawn, transform().position(), glm::quat(1, 0, 0, 0))) return;
    customerAmountInStore->AddAmount(1);
    world().Service<engine::Stats>().Add(stats::kCustomersSpawned);
}

// The immediate attempt comes before the timer check, so a repeated call may still add one
// customer, within the maximum.
void CustomerSpawner::StartSelfSpawning() {
    SpawnNewCustomerOnce();
    // A second start keeps the one pace, instead of spawning twice as often.
    if (IsSelfSpawning()) return;
    // Keep the returned handle: IsSelfSpawning looks it up to tell whether a timer is already
    // pending.
    _selfSpawning = world().DelayedCall(
        customerSpawnDelay, [this] { SpawnNewCustomerOnce(); }, this, true);
}

bool CustomerSpawner::IsSelfSpawning() const { return world().routines().IsPending(_selfSpawning); }

}  // namespace farm::_01_Scripts::Managers
