// An hour of the shipped store played by the bot from a fresh save: every tile is bought,
// both tutorials are done, the ship is loaded, a poisoned field is cured, every upgrade
// reaches its top level, well over a hundred customers are served, the money and the items
// add up, and the log stays empty.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Progress.h"
#include "engine/services/Analytics.h"
#include "engine/services/Input.h"

#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"

#include "IntegrationUtil.h"
#include "StoreWorld.h"

using namespace integration;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Gameplay::UpgradeZone;

TEST(BotHour, FromAFreshSaveTheBotFinishesTheStoreWithinAnHour) {
    TempDir t;
    StoreWorld store(t / "save", 1);
    engine::World& world = *store.world;
    app::Bot bot(world);
    while (world.time() + 1e-9 < 3600) {
        bot.Tick();
        world.Frame(engine::World::kHeadlessFrame);
    }
    const app::Progress p = app::ReadProgress(world);
    EXPECT_EQ(p.tilesUnlocked, p.tilesTotal);
    EXPECT_EQ(p.tutorialSteps, app::Progress::kTutorialStepsTotal);
    EXPECT_GE(p.customersServed, 100);
    EXPECT_GE(store.Stat("shipVisitsRewarded"), 1);
    EXPECT_GE(store.Stat("fieldsCured"), 1);
    int completedSteps = 0;
    for (const auto& r : world.Service<engine::Analytics>().Reports()) completedSteps += r["event"] == "tutorial_step_completed";
    EXPECT_EQ(completedSteps, 8);
    int zones = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (auto* zone = o.GetComponent<UpgradeZone>()) {
            ++zones;
            EXPECT_TRUE(zone->isUpgradedFully()) << o.Path();
        }
    });
    EXPECT_EQ(zones, 2);

    // Let go, step off the registers and let everything in the air land.
    world.Service<engine::Input>().PointerUp();
    world.Advance(0.1);
    world.FindByPath("Player")->transform().SetPosition({0, 0, -20});
    world.Advance(10);

    // Money: everything paid in is collected, on a pile, in the air, dropped or still due.
    long long onPiles = 0, pending = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (auto* pile = o.GetComponent<MoneyStack>()) {
            onPiles += pile->MoneyOnPile();
            pending += pile->PendingNotes();
        }
    });
    EXPECT_EQ(store.Stat("moneyPaidByCustomers") + store.Stat("shipRewardsPaid"),
              store.Stat("moneyCollectedByPlayer") + onPiles + store.Stat("moneyInFlight") + store.Stat("notesDropped") +
                  pending);
    EXPECT_EQ(store.Stat("notesDropped"), 0);

    // Items: every one grown is still in the store (in a bed, carried, flying, on a shelf or
    // the deck) or was sold, thrown away, loaded onto the ship, paid into a tile or let go
    // when the sprayer was taken.
    long long items = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (!o.IsDestroying() && o.GetComponent<Item>()) ++items;
    });
    EXPECT_EQ(items, store.Stat("itemsProduced") - store.Stat("itemsSold") - store.Stat("itemsTrashed") -
                         store.Stat("itemsDelivered") - store.Stat("itemsPaidToTiles") - store.Stat("itemsCleared"));
    EXPECT_GT(store.Stat("itemsPaidToTiles"), 0);  // the dock tile takes items

    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
