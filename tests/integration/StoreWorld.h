// The shipped store loaded into a world in this process, set up the way farmstore sets
// itself up, for suites that watch the game frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTypes.h"
#include "StartGame.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "engine/services/Input.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"

namespace integration {

struct StoreWorld {
    std::unique_ptr<engine::World> world;
    /// fresh: start from an empty save (the folder may hold an earlier run's).
    StoreWorld(const std::string& saveDir, uint64_t seed, bool fresh = true) {
        world = std::make_unique<engine::World>(engine::WorldOptions{0.02, 8, seed});
        farm::StartOptions start;
        start.saveDir = saveDir;
        start.fresh = fresh;
        start.contentDir = FARM_CONTENT;
        std::string error;
        EXPECT_EQ(farm::StartWorld(*world, start, nullptr, &error), farm::StartResult::Started) << error;
    }
    ~StoreWorld() {
        if (world) world->Service<engine::Persistence>().CommitNow();
    }
    long long Stat(const char* name) { return world->Service<engine::Stats>().Get(name); }
    int Value(const char* name) {
        auto* v = world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->Value : 0;
    }
    bool Flag(const char* name) {
        auto* v = world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::BoolValue>(name);
        EXPECT_NE(v, nullptr) << name;
        return v && v->Value;
    }
    /// Lets go of the pointer, steps the player off the registers and lets everything in the
    /// air land; with nobody at a register nobody pays meanwhile.
    void Settle() {
        world->Service<engine::Input>().PointerUp();
        world->Advance(0.1);
        world->FindByPath("Player")->transform().SetPosition({0, 0, -20});
        world->Advance(10);
    }
    /// Money paid in, and where it went: collected, on a pile, in the air, dropped or due.
    std::pair<long long, long long> MoneyAccount() {
        long long onPiles = 0, pending = 0;
        world->ForEachObject([&](engine::GameObject& o) {
            if (auto* pile = o.GetComponent<farm::_01_Scripts::Gameplay::MoneyStack>()) {
                onPiles += pile->MoneyOnPile();
                pending += pile->PendingNotes();
            }
        });
        return {Stat("moneyPaidByCustomers") + Stat("shipRewardsPaid"),
                Stat("moneyCollectedByPlayer") + onPiles + Stat("moneyInFlight") + Stat("notesDropped") + pending};
    }
    /// Items in the store now (in a bed, carried, flying, on a shelf or the deck), and the
    /// items grown less those sold, thrown away, loaded onto the ship, paid into a tile or
    /// let go when the sprayer was taken.
    std::pair<long long, long long> ItemAccount() {
        long long items = 0;
        world->ForEachObject([&](engine::GameObject& o) {
            if (!o.IsDestroying() && o.GetComponent<farm::_01_Scripts::Gameplay::Item>()) ++items;
        });
        return {items, Stat("itemsProduced") - Stat("itemsSold") - Stat("itemsTrashed") - Stat("itemsDelivered") -
                           Stat("itemsPaidToTiles") - Stat("itemsCleared")};
    }
    bool Active(const char* path) {
        engine::GameObject* o = world->FindByPath(path);
        return o && o->activeInHierarchy();
    }
};

}  // namespace integration
