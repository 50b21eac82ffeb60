// The bot plays the shipped store from a fresh save for a few game minutes, set up as the
// program sets itself up: it gets through the tutorial, buys tiles and an upgrade, serves
// customers, and the store's money adds up, with nothing in the log.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Progress.h"
#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "engine/services/Input.h"

#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"

#include "IntegrationUtil.h"
#include "StoreWorld.h"

using namespace integration;

using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::MoneyStack;

TEST(BotPlay, FromAFreshSaveTheBotGrowsTheStoreAndTheMoneyAddsUp) {
    TempDir t;
    StoreWorld store(t / "save", 4);
    engine::World& world = *store.world;
    app::Bot bot(world);
    int lastTiles = 0;
    double lastTileAt = 0;
    while (world.time() < 300) {
        bot.Tick();
        world.Frame(engine::World::kHeadlessFrame);
        const int tiles = app::ReadProgress(world).tilesUnlocked;
        if (tiles != lastTiles) {
            lastTiles = tiles;
            lastTileAt = world.time();
        }
    }
    const app::Progress p = app::ReadProgress(world);
    EXPECT_GE(p.tilesUnlocked, 4) << "last tile at " << lastTileAt << " s";
    EXPECT_EQ(p.tilesTotal, 13);
    EXPECT_EQ(p.tutorialSteps, 5);  // the main tutorial, all of it
    EXPECT_GE(p.customersServed, 15);
    EXPECT_GE(store.Value("CarryLevel"), 2);  // an upgrade bought
    EXPECT_GT(store.Stat("itemsProduced"), 50);
    EXPECT_FALSE(bot.Doing().empty());

    // Let go, step off the registers and let everything in the air land; with nobody at a
    // register nobody pays meanwhile.
    world.Service<engine::Input>().PointerUp();
    world.Advance(0.1);
    world.FindByPath("Player")->transform().SetPosition({0, 0, -20});
    world.Advance(10);
    long long onPiles = 0, pending = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (auto* pile = o.GetComponent<MoneyStack>()) {
            onPiles += pile->MoneyOnPile();
            pending += pile->PendingNotes();
        }
    });
    EXPECT_EQ(store.Stat("moneyInFlight"), 0);
    EXPECT_EQ(store.Stat("moneyPaidByCustomers") + store.Stat("shipRewardsPaid"),
              store.Stat("moneyCollectedByPlayer") + onPiles + store.Stat("moneyInFlight") + store.Stat("notesDropped") + pending);
    EXPECT_EQ(store.Stat("notesDropped"), 0);  // the piles are big enough for every payment

    // Every item grown is still somewhere (in a bed, carried, flying, on a shelf) or was sold
    // or thrown away. (The sprayer and the dock, which take items too, open later.)
    ASSERT_FALSE(world.FindByPath("Tiles/SprayerTile/Unlocked")->activeSelf());
    ASSERT_FALSE(world.FindByPath("Tiles/DockTile/Unlocked")->activeSelf());
    long long items = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (!o.IsDestroying() && o.GetComponent<Item>()) ++items;
    });
    EXPECT_EQ(items, store.Stat("itemsProduced") - store.Stat("itemsSold") - store.Stat("itemsTrashed") -
                         store.Stat("itemsDelivered"));
    EXPECT_GT(store.Stat("itemsSold"), 20);

    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
