// The stocker in the shipped store, every tile bought: each item it picks up reaches a shelf.
// Its walks must keep clear of the compost bin, which empties any carrier walking into it.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "StoreWorld.h"
#include "tests/engine/persist/PersistTestUtil.h"

#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"

using namespace integration;
using farm::_01_Scripts::Characters::Stocker;
using farm::_01_Scripts::Gameplay::GroundUnlockerItem;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::PlacingZone;

// Runs in two launches on one save folder: the first only learns the paths of the tile objects,
// the second plays from the edited save.
TEST(StockerLoad, EveryItemTheStockerPicksUpReachesAShelf) {
    testutil::TempDir t;
    const std::string dir = t / "save";
    // A save with every tile bought: each tile's unlocked look and what it brings on, its locked look off.
    std::string rows;
    {
        // Lives in its own block: the destructor commits the save, and that has to happen before
        // the database file is opened directly below.
        StoreWorld w(dir, 1);
        w.world->ForEachObject([&](engine::GameObject& o) {
            // Appends one SQL tuple with a trailing comma and skips references that are not set.
            // An object at path A/B to be switched on gives ('A/B|active', 4, 1),.
            auto add = [&](engine::GameObject* g, bool on) {
                if (g) rows += "('" + g->Path() + "|active', 4, " + (on ? "1" : "0") + "),";
            };
            if (auto* u = o.GetComponent<GroundUnlockerMoney>()) {
                add(u->unlocked.Get(), true);
                add(u->locked.Get(), false);
                add(u->toActivateOnce.Get(), true);
            }
            if (auto* u = o.GetComponent<GroundUnlockerItem>()) {
                add(u->unlocked.Get(), true);
                add(u->locked.Get(), false);
                add(u->toActivateOnce.Get(), true);
            }
        });
    }
    // Guards the pop_back below, which is undefined on an empty string; that call drops the comma
    // after the last tuple.
    ASSERT_FALSE(rows.empty());
    rows.pop_back();
    {
        persist_test::RawDb raw(dir + "/save.db");
        // OR REPLACE lets these rows win over rows the first launch already saved under the same
        // key.
        ASSERT_TRUE(raw.Exec("INSERT OR REPLACE INTO save VALUES" + rows));
    }

    StoreWorld w(dir, 1, /*fresh*/ false);
    engine::GameObject* stockerObject = w.world->FindByPath("Workers/Stocker");
    ASSERT_TRUE(stockerObject && stockerObject->activeInHierarchy());
    auto* stocker = stockerObject->GetComponent<Stocker>();
    ASSERT_TRUE(stocker && stocker->myItemCarrier);
    // Collected once and kept as raw pointers, so the shelves have to live as long as the run.
    std::vector<PlacingZone*> shelves;
    w.world->ForEachObject([&](engine::GameObject& o) {
        if (auto* z = o.GetComponent<PlacingZone>()) shelves.push_back(z);
    });

    // Items the stocker held, until each is gone; whether each was seen on a shelf.
    std::map<Item*, engine::Ref<Item>> held;
    std::set<Item*> shelved;
    int picked = 0, reachedShelf = 0, lost = 0;
    std::string lostWhere;
    // Ten minutes of world time, about 30,000 frames of 0.02 s.
    const double end = w.world->time() + 600;
    while (w.world->time() < end) {
        w.world->Frame(0.02);
        // An item stays in the carrier for many frames, but emplace succeeds only on the first, so
        // it counts as one pick-up.
        for (const auto& r : stocker->myItemCarrier->carryingItems)
            if (Item* i = r.Get(); i && held.emplace(i, r).second) ++picked;
        // Only items the stocker has held count here, each once. The scan comes before the
        // clean-up below, while the items' entries are still in held.
        for (PlacingZone* z : shelves)
            for (const auto& r : z->_placedItems)
                if (Item* i = r.Get(); i && held.count(i) && shelved.insert(i).second) ++reachedShelf;
        // A reference that has gone null means the item no longer exists. If it was not seen on a
        // shelf before that, it is lost, and the stocker's position stands in for the place
        // because the item can't be asked any more.
        for (auto it = held.begin(); it != held.end();) {
            if (it->second) {
                ++it;
                continue;
            }
            if (!shelved.count(it->first)) {
                ++lost;
                const glm::vec3 p = stockerObject->transform().position();
                lostWhere = "near (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
            }
            // Both entries go together: a new item may be allocated at the same address, and a
            // stale key would make it look already held or shelved.
            shelved.erase(it->first);
            it = held.erase(it);
        }
    }
    EXPECT_GE(picked, 20) << "the stocker should have worked for most of ten minutes";
    EXPECT_EQ(lost, 0) << "of " << picked << " items picked up, the last lost with the stocker " << lostWhere;
    // Items still in the carrier when time runs out have not failed. With 25 picked up, none lost
    // and 3 still carried, at least 22 must have been seen on a shelf.
    EXPECT_GE(reachedShelf + static_cast<int>(stocker->myItemCarrier->carryingItems.size()), picked - lost);
}
