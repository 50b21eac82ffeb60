/*
 * Builds one table of account values from the stats service's running counters and a walk over the
 * scene's objects, and can write that table back into the stats. Reading takes a const world and
 * stores nothing; updating is the same read followed by the writes.
 */
#include "StoreAccounts.h"

#include "engine/core/Stats.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"

namespace farm {

std::map<std::string, long long> ReadStoreAccounts(const engine::World& world) {
    std::map<std::string, long long> accounts;
    const auto* counters = world.FindService<engine::Stats>();
    // The three holdings are in this key list too; whatever the stats hold for them is replaced by
    // the fresh scene count below.
    for (const char* key : kAccountKeys) accounts[key] = counters ? counters->Get(key) : 0;
    long long onPiles = 0, due = 0, items = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (o.IsDestroying()) return;
        if (const auto* pile = o.GetComponent<_01_Scripts::Gameplay::MoneyStack>()) {
            onPiles += pile->MoneyOnPile();
            due += pile->PendingNotes();
        }
        if (o.GetComponent<_01_Scripts::Gameplay::Item>()) ++items;
    });
    accounts[stats::kMoneyOnPiles] = onPiles;
    accounts[stats::kMoneyDue] = due;
    accounts[stats::kItemsInStore] = items;
    return accounts;
}

void UpdateStoreAccounts(engine::World& world) {
    auto& counters = world.Service<engine::Stats>();
    for (const auto& [key, value] : ReadStoreAccounts(world)) counters.Set(key, value);
}

}  // namespace farm
