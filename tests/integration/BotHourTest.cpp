// An hour of the shipped store played by the bot from a fresh save: every tile is bought,
// both tutorials are done, the ship is loaded, a poisoned field is cured, every upgrade
// reaches its top level, well over a hundred customers are served, the money and the items
// add up, and the log stays empty.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Progress.h"
#include "engine/services/Analytics.h"

#include "_01_Scripts/Gameplay/UpgradeZone.h"

#include "IntegrationUtil.h"
#include "StoreWorld.h"

using namespace integration;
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
    for (const auto& r : world.Service<engine::Analytics>().Reports())
        completedSteps += r["event"] == "tutorial_step_completed";
    EXPECT_EQ(completedSteps, 8);
    int zones = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (auto* zone = o.GetComponent<UpgradeZone>()) {
            ++zones;
            EXPECT_TRUE(zone->isUpgradedFully()) << o.Path();
        }
    });
    EXPECT_EQ(zones, 2);

    store.Settle();
    const auto [paidIn, moneyAccounted] = store.MoneyAccount();
    EXPECT_EQ(paidIn, moneyAccounted);
    EXPECT_EQ(store.Stat("notesDropped"), 0);
    const auto [items, itemsAccounted] = store.ItemAccount();
    EXPECT_EQ(items, itemsAccounted);
    EXPECT_GT(store.Stat("itemsPaidToTiles"), 0);  // the dock tile takes items

    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
