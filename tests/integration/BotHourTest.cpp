// An hour of the shipped store played by the bot from a fresh save: every tile is bought,
// both tutorials are done, the ship is loaded, a poisoned field is cured, every upgrade
// reaches its top level, well over a hundred customers are served, the money and the items
// add up, every game event plays its sound, and the log stays empty.
#include <gtest/gtest.h>

#include "app/Bot.h"
#include "app/Progress.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"

#include "_01_Scripts/Gameplay/UpgradeZone.h"

#include "IntegrationUtil.h"
#include "StoreAccounts.h"
#include "StoreWorld.h"

using namespace integration;
using farm::_01_Scripts::Gameplay::UpgradeZone;

TEST(BotHour, FromAFreshSaveTheBotFinishesTheStoreWithinAnHour) {
    TempDir t;
    StoreWorld store(t / "save", 1);
    engine::World& world = *store.world;
    app::Bot bot(world);
    // The accounts in the stats balance at every frame looked at, from the stats alone.
    int frames = 0;
    std::string firstImbalance;
    while (world.time() + 1e-9 < 3600) {
        bot.Tick();
        world.Frame(engine::World::kHeadlessFrame);
        if (++frames % 7 != 0 || !firstImbalance.empty()) continue;
        farm::UpdateStoreAccounts(world);
        auto s = [&](const char* k) { return store.Stat(k); };
        const long long in = s("moneyPaidByCustomers") + s("shipRewardsPaid");
        const long long out =
            s("moneyCollectedByPlayer") + s("moneyOnPiles") + s("moneyInFlight") + s("notesDropped") + s("moneyDue");
        const long long items = s("itemsProduced") - s("itemsSold") - s("itemsTrashed") - s("itemsDelivered") -
                                s("itemsPaidToTiles") - s("itemsCleared");
        if (in != out || items != s("itemsInStore"))
            firstImbalance = "at " + std::to_string(world.time()) + " s: money " + std::to_string(in) + " vs " +
                             std::to_string(out) + ", items " + std::to_string(s("itemsInStore")) + " vs " +
                             std::to_string(items);
    }
    EXPECT_EQ(firstImbalance, "");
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

    // Each game event and the sound it plays. Rare events play once each; bursts (coins
    // landing note by note, items in a row) are thinned by each sound's start limit.
    const engine::Audio& audio = world.Service<engine::Audio>();
    const long long served = store.Stat("customersExited");
    struct Once {
        const char* sound;
        long long times;
    };
    for (const Once& e : std::initializer_list<Once>{
             {"TileUnlocked", p.tilesUnlocked},
             {"TutorialStep", completedSteps},
             {"UpgradeBought", 4 + 3},  // both zones from level 1 to the top
             {"FieldPoisoned", store.Stat("fieldsPoisoned")},
             {"FieldCured", store.Stat("fieldsCured")},
             {"SprayerSpraying", store.Stat("fieldsCured")},  // the bot sprays each field in one go
             {"ShipReward", store.Stat("shipVisitsRewarded")},
             {"ItemTrashed", store.Stat("itemsTrashed")},
             {"StoreTune", 1},
         })
        EXPECT_EQ(audio.Count(e.sound), e.times) << e.sound;
    // The hour may end with the next ship on its way in, not yet paid.
    EXPECT_GE(audio.Count("ShipArriving"), store.Stat("shipVisitsRewarded"));
    EXPECT_LE(audio.Count("ShipArriving"), store.Stat("shipVisitsRewarded") + 1);
    // A customer pays at a register and is happy with the list: one of each per customer,
    // but two in the same instant at two registers play as one.
    for (const char* sound : {"RegisterServed", "CustomerHappy"}) {
        EXPECT_GE(audio.Count(sound), served * 9 / 10) << sound;
        EXPECT_LE(audio.Count(sound), store.Stat("customersSpawned")) << sound;
    }
    struct Burst {
        const char* sound;
        long long events;
    };
    for (const Burst& e : std::initializer_list<Burst>{
             {"ItemPickup", store.Stat("itemsProduced")},
             {"ItemPlaced", store.Stat("itemsProduced")},
             {"PlantHarvested", store.Stat("itemsProduced")},
             {"TreeChop", store.Stat("itemsProduced")},
             {"CoinDrop", store.Stat("moneyPaidByCustomers") + store.Stat("shipRewardsPaid")},
             {"CoinCollect", store.Stat("moneyCollectedByPlayer")},
             {"CoinPay", store.Stat("moneyCollectedByPlayer")},
         }) {
        EXPECT_GT(audio.Count(e.sound), 0) << e.sound;
        EXPECT_LE(audio.Count(e.sound), e.events) << e.sound;
    }

    store.Settle();
    const auto [paidIn, moneyAccounted] = store.MoneyAccount();
    EXPECT_EQ(paidIn, moneyAccounted);
    EXPECT_EQ(store.Stat("notesDropped"), 0);
    const auto [items, itemsAccounted] = store.ItemAccount();
    EXPECT_EQ(items, itemsAccounted);
    EXPECT_GT(store.Stat("itemsPaidToTiles"), 0);  // the dock tile takes items

    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "log: " << e.message;
}
