#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnlockTestUtil.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"

using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::UpgradeZone;
using namespace unlocktest;

namespace {

struct Level {
    int forLevel;
    int price;
};

// A zone whose price display holds both labels. Every entry's onUpgrade counts its calls
// and, when `raises`, lifts the level by one as the scene would bind it.
struct ZoneScene {
    Fixture f{0.5f, 50};  // the tuning's speed-up must not matter here
    IntValue* level;
    engine::GameObject* root;
    engine::GameObject* canvas;
    engine::TextLabel* price;
    engine::TextLabel* levelTxt;
    UpgradeZone* zone;
    std::vector<int> upgraded;  // entry index of every onUpgrade run

    ZoneScene(std::vector<Level> table, int startLevel, bool raises = true, float delay = 0.2f) {
        engine::World& w = f.world;
        level = w.assets().Create<IntValue>("CapacityLevel");
        w.assets().Use(level);
        level->Value = startLevel;
        root = w.CreateObjectQuiet("Upgrade");
        canvas = w.CreateObjectQuiet("Canvas", root);
        price = w.CreateObjectQuiet("Price", canvas)->AddComponent<engine::TextLabel>();
        levelTxt = w.CreateObjectQuiet("Level", canvas)->AddComponent<engine::TextLabel>();
        zone = root->AddComponent<UpgradeZone>();
        zone->myUpgradeLevel = level;
        zone->canvasCost = canvas;
        zone->priceTxt = price;
        zone->upgradeLevelTxt = levelTxt;
        zone->upgradeText = "Level ";
        zone->moneyModel = &f.note;
        zone->tweenSettingsValue = f.tuning;
        zone->takeMoneyCallDelay = delay;
        for (size_t i = 0; i < table.size(); ++i) {
            UpgradeZone::UpgradeEventPerLevel e;
            e.forLevel = table[i].forLevel;
            e.priceForLevel = table[i].price;
            zone->upgradeEventsPerLevel.push_back(std::move(e));
        }
        for (size_t i = 0; i < zone->upgradeEventsPerLevel.size(); ++i)
            zone->upgradeEventsPerLevel[i].onUpgrade.listeners.Add([this, i, raises] {
                upgraded.push_back(static_cast<int>(i));
                if (raises) level->AutoIncreaseByOne();
            });
        w.Wake(root);
        w.Frame(kFrame);  // Start
    }

    /// Switches the zone on again, the payer standing in it, and lets him pay for a while.
    void Visit(Payer* p, double seconds) {
        root->SetActive(true);
        zone->TriggerEntered(&p->transform());
        f.world.Advance(seconds);
    }
};

const std::vector<Level> kTable = {{1, 2}, {2, 3}, {4, 4}};

}  // namespace

TEST(UpgradeZone, BuysOneLevelPerActivationUntilTheTop) {
    ZoneScene s(kTable, 1);
    EXPECT_FALSE(s.zone->isUpgradedFully());
    EXPECT_EQ(s.price->Text(), "2");
    EXPECT_EQ(s.levelTxt->Text(), "Level 2");
    Payer* p = s.f.MakePayer(100);

    s.Visit(p, 2.0);
    EXPECT_EQ(s.upgraded, std::vector<int>{0});
    EXPECT_EQ(s.level->Value, 2);
    // Still there for the next level, but a payer who stays on it pays nothing more.
    EXPECT_TRUE(s.root->activeSelf());
    s.f.world.Advance(2.0);
    EXPECT_EQ(p->money, 98);
    // Ready for the next level before it is shown again.
    EXPECT_EQ(s.zone->CurrentPrice(), 3);
    EXPECT_EQ(s.price->Text(), "3");
    EXPECT_EQ(s.levelTxt->Text(), "Level 3");

    s.Visit(p, 3.0);
    EXPECT_EQ(s.upgraded, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.level->Value, 3);
    EXPECT_EQ(s.price->Text(), "4");
    EXPECT_EQ(s.levelTxt->Text(), "Level 4");

    s.Visit(p, 3.0);
    EXPECT_EQ(s.upgraded, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.level->Value, 4);
    EXPECT_TRUE(s.zone->isUpgradedFully());
    EXPECT_FALSE(s.canvas->activeSelf());
    EXPECT_EQ(s.zone->CurrentPrice(), 0);
    EXPECT_EQ(p->money, 100 - 2 - 3 - 4);
    EXPECT_FALSE(s.root->activeSelf()) << "at the top it switches itself off";

    s.Visit(p, 2.0);  // at the top: entries are ignored
    EXPECT_EQ(p->money, 91);
    EXPECT_FALSE(s.canvas->activeSelf());
    EXPECT_TRUE(s.root->activeSelf());
}

TEST(UpgradeZone, ARestoredTopLevelHidesThePriceAndChargesNothing) {
    ZoneScene s(kTable, 4);
    EXPECT_TRUE(s.zone->isUpgradedFully());
    EXPECT_FALSE(s.canvas->activeSelf());
    EXPECT_EQ(s.zone->CurrentPrice(), 0);
    Payer* p = s.f.MakePayer(10);
    s.Visit(p, 2.0);
    EXPECT_EQ(p->money, 10);
    EXPECT_TRUE(s.upgraded.empty());
}

TEST(UpgradeZone, ALevelNotRaisedIsChargedAgainOnTheNextActivation) {
    ZoneScene s(kTable, 1, /*raises*/ false);
    Payer* p = s.f.MakePayer(100);
    s.Visit(p, 2.0);
    EXPECT_EQ(s.upgraded, std::vector<int>{0});
    EXPECT_EQ(s.zone->CurrentPrice(), 2);
    EXPECT_EQ(s.levelTxt->Text(), "Level 2");
    s.Visit(p, 2.0);
    EXPECT_EQ(s.upgraded, (std::vector<int>{0, 0}));
    EXPECT_EQ(p->money, 96);
}

TEST(UpgradeZone, EachLandingShortensThePauseByOnePercentWhateverTheTuning) {
    ZoneScene s({{1, 20}, {2, 20}}, 1, true, 1.0f);
    Payer* p = s.f.MakePayer(100);
    s.zone->TriggerEntered(&p->transform());
    ASSERT_TRUE(s.f.RunUntil([&] { return s.zone->CurrentDisplayPrice() == 10; }, 30.0));
    EXPECT_NEAR(s.zone->EditedMoneyCallDelay(), 0.904382f, 1e-5f);  // 1.0 x 0.99^10
}

TEST(UpgradeZone, ATableWithoutTheCurrentLevelChargesNothingAndSaysSo) {
    // Level 5 is below no entry and is not the top (3): nothing to charge, no reading past
    // the table. An empty table counts as fully upgraded.
    ZoneScene s({{1, 2}, {3, 5}}, 5);
    EXPECT_FALSE(s.zone->isUpgradedFully());
    EXPECT_EQ(s.zone->CurrentPrice(), 0);
    Payer* p = s.f.MakePayer(10);
    s.Visit(p, 2.0);
    EXPECT_EQ(p->money, 10);
    bool warned = false;
    for (const auto& e : engine::Log::Get().Entries())
        warned |= e.message.find("No upgrade entry for level 5") != std::string::npos;
    EXPECT_TRUE(warned);

    ZoneScene empty({}, 1);
    EXPECT_TRUE(empty.zone->isUpgradedFully());
    EXPECT_FALSE(empty.canvas->activeSelf());
}

TEST(UpgradeZone, NothingIsPaidIntoAZoneSwitchedOffWhileItWaits) {
    ZoneScene s(kTable, 1);
    Payer* p = s.f.MakePayer(10);
    p->moving = true;
    s.zone->TriggerEntered(&p->transform());
    s.f.world.Advance(0.3);
    s.root->SetActive(false);  // the scene hides it; its trigger goes without an exit
    p->moving = false;
    s.f.world.Advance(2.0);
    EXPECT_EQ(p->money, 10);
}
