#include "StoreAccounts.h"

#include "engine/core/Stats.h"
#include "engine/core/World.h"

#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"

namespace farm {

void UpdateStoreAccounts(engine::World& world) {
    auto& stats = world.Service<engine::Stats>();
    for (const char* key : kAccountKeys) stats.Declare(key);
    long long onPiles = 0, due = 0, items = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (o.IsDestroying()) return;
        if (auto* pile = o.GetComponent<_01_Scripts::Gameplay::MoneyStack>()) {
            onPiles += pile->MoneyOnPile();
            due += pile->PendingNotes();
        }
        if (o.GetComponent<_01_Scripts::Gameplay::Item>()) ++items;
    });
    stats.Set(stats::kMoneyOnPiles, onPiles);
    stats.Set(stats::kMoneyDue, due);
    stats.Set(stats::kItemsInStore, items);
}

}  // namespace farm
