/*
 * Removes departing customers when they touch the exit trigger and keeps the books for them. A
 * contact passes the checks first, then the shared store count drops, the statistics grow and the
 * object is destroyed. The count is the one CustomerSpawner raises, so each removal makes room for
 * a new customer.
 */
#include "_01_Scripts/Managers/CustomerExit.h"

#include "StatNames.h"

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/core/physics/Collider.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

CustomerExit* CustomerExit::Instance() { return SceneInstance(_instance); }

void CustomerExit::Awake() {
    if (customerAmountInStore)
        world().assets().Use(customerAmountInStore);
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": CustomerExit has no customerAmountInStore");
    world().Service<engine::Stats>().Declare(stats::kCustomersExited);
    world().Service<engine::Stats>().Declare(stats::kItemsSold);
}

glm::vec3 CustomerExit::GetExitPos() const { return transform().position(); }

void CustomerExit::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* object = other.gameObject();
    // Already on its way out (a second collider of the same customer): counted once.
    if (!object || object->IsDestroying()) return;
    const Characters::Customer* customer = object->GetComponent<Characters::Customer>();
    // Other objects, and customers not yet due to leave, pass through without being counted or
    // removed.
    if (!customer || !customer->ShouldBeDestroyed()) return;
    if (customerAmountInStore) customerAmountInStore->SubtractAmount(1);
    auto& counters = world().Service<engine::Stats>();
    counters.Add(stats::kCustomersExited);
    // What the customer carries out is sold: it goes with the customer.
    if (const auto* carrier = customer->myItemCarrier.Get()) {
        // Empty entries in the carrier are skipped: an item, a null and another item add 2 to the
        // total. This has to happen before Destroy, while the customer and its carrier are still
        // there to read.
        long long sold = 0;
        for (const auto& item : carrier->carryingItems) sold += item ? 1 : 0;
        counters.Add(stats::kItemsSold, sold);
    }
    world().Destroy(object);
}

}  // namespace farm::_01_Scripts::Managers
