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

#include "IntegrationUtil.h"
#include "StoreWorld.h"

using namespace integration;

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

    store.Settle();
    const auto [paidIn, moneyAccounted] = store.MoneyAccount();
    EXPECT_EQ(store.Stat("moneyInFlight"), 0);
    EXPECT_EQ(paidIn, moneyAccounted);
    EXPECT_EQ(store.Stat("notesDropped"), 0);  // the piles are big enough for every payment
    const auto [items, itemsAccounted] = store.ItemAccount();
    EXPECT_EQ(items, itemsAccounted);
    EXPECT_GT(store.Stat("itemsSold"), 20);

    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
