#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/services/ObjectPool.h"

#include "UnlockTestUtil.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"

using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using namespace unlocktest;

namespace {

// A tile at the origin: unlocked content and the extra object start inactive, the price
// label sits on the locked look.
struct MoneyTile {
    engine::GameObject* root;
    engine::GameObject* unlocked;
    engine::GameObject* locked;
    engine::GameObject* once;
    engine::TextLabel* price;
    GroundUnlockerMoney* tile;
    std::vector<double> unlockedAt;
    std::vector<std::pair<double, std::string>> texts;  // every change of the price label

    MoneyTile(Fixture& f, int objUnlockPrice, float takeMoneyCallDelay) {
        engine::World& w = f.world;
        root = w.CreateObjectQuiet("Tile");
        unlocked = w.CreateObjectQuiet("Unlocked", root);
        unlocked->SetActive(false);
        locked = w.CreateObjectQuiet("Locked", root);
        once = w.CreateObjectQuiet("Once", root);
        once->SetActive(false);
        price = w.CreateObjectQuiet("Price", locked)->AddComponent<engine::TextLabel>();
        tile = root->AddComponent<GroundUnlockerMoney>();
        tile->OnUnlockerUnlocked = f.channel;
        tile->unlocked = unlocked;
        tile->locked = locked;
        tile->toActivateOnce = once;
        tile->priceTxt = price;
        tile->moneyModel = &f.note;
        tile->tweenSettingsValue = f.tuning;
        tile->objUnlockPrice = objUnlockPrice;
        tile->takeMoneyCallDelay = takeMoneyCallDelay;
        w.Wake(root);
        tile->Unlocked.Add([this, &w] {
            // The content is already swapped when the code handlers hear of it.
            EXPECT_TRUE(unlocked->activeSelf());
            EXPECT_FALSE(locked->activeSelf());
            EXPECT_TRUE(once->activeSelf());
            unlockedAt.push_back(w.time());
        });
        w.Frame(kFrame);  // Start
    }

    void Enter(Payer* p) { tile->TriggerEntered(&p->transform()); }
    void Exit(Payer* p) { tile->TriggerExited(&p->transform()); }

    /// Runs `seconds` of frames, noting every change of the price label.
    void Run(Fixture& f, double seconds) {
        const auto frames = static_cast<long>(seconds * 60.0 + 0.5);
        for (long i = 0; i < frames; ++i) {
            f.world.Frame(kFrame);
            if (texts.empty() || texts.back().second != price->Text())
                texts.emplace_back(f.world.time(), price->Text());
        }
    }
};

void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected, double t0) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i] - t0, expected[i], 1e-6) << "event " << i;
}

}  // namespace

TEST(MoneyUnlocker, PaysUnitByUnitAndUnlocksAtTheLastLanding) {
    Fixture f(0.5f, 10);
    MoneyTile t(f, 3, 0.2f);
    EXPECT_EQ(t.price->Text(), "3");
    Payer* p = f.MakePayer(10);
    const double t0 = f.world.time();
    t.Enter(p);
    t.Run(f, 2.0);

    // No unit lands before the third leaves, so the pause is still 0.2 s for all three.
    ExpectTimes(p->paidAt, {0.2, 0.4, 0.6}, t0);
    ASSERT_EQ(t.texts.size(), 4u);
    EXPECT_EQ(t.texts[0].second, "3");
    std::vector<double> landings;
    for (size_t i = 1; i < t.texts.size(); ++i) {
        EXPECT_EQ(t.texts[i].second, std::to_string(3 - static_cast<int>(i)));
        landings.push_back(t.texts[i].first);
    }
    ExpectTimes(landings, {0.7, 0.9, 1.1}, t0);
    ExpectTimes(t.unlockedAt, {1.1}, t0);
    EXPECT_EQ(p->money, 7);
    EXPECT_EQ(t.tile->CurrentPrice(), 0);
    // All three notes were in the air at once; every one went back to the pool.
    auto& pool = f.world.Service<engine::ObjectPool>();
    EXPECT_EQ(pool.CreatedCount(), 3u);
    EXPECT_EQ(pool.FreeCount(f.note), 3u);
    EXPECT_TRUE(t.tile->IsUnlocked());
    ASSERT_EQ(f.announced.size(), 1u);
    EXPECT_EQ(f.announced[0], t.root);
}

TEST(MoneyUnlocker, APayerWhoRunsOutStopsAndGoesOnOnlyAfterEnteringAgain) {
    Fixture f;
    MoneyTile t(f, 5, 0.2f);
    Payer* p = f.MakePayer(2);
    t.Enter(p);
    t.Run(f, 2.0);
    EXPECT_EQ(p->paidAt.size(), 2u);
    EXPECT_EQ(p->money, 0);
    EXPECT_EQ(t.tile->CurrentPrice(), 3);
    EXPECT_EQ(t.price->Text(), "3");

    // Money that arrives while he stays on the tile does not restart the payments.
    p->money = 10;
    t.Run(f, 2.0);
    EXPECT_EQ(p->paidAt.size(), 2u);

    t.Exit(p);
    t.Enter(p);
    t.Run(f, 3.0);
    EXPECT_EQ(p->paidAt.size(), 5u);
    EXPECT_EQ(p->money, 7);
    EXPECT_EQ(t.price->Text(), "0");
    EXPECT_EQ(t.unlockedAt.size(), 1u);
}

TEST(MoneyUnlocker, AMovingPayerIsPolledEveryHalfSecondAndThenPaysEvenWhileMoving) {
    Fixture f;
    MoneyTile t(f, 2, 0.2f);
    Payer* p = f.MakePayer(5);
    p->moving = true;
    const double t0 = f.world.time();
    t.Enter(p);
    t.Run(f, 1.2);
    EXPECT_TRUE(p->paidAt.empty());
    EXPECT_EQ(p->canUnlockAsked, 3);  // at 0, 0.5 and 1.0 s
    p->moving = false;
    t.Run(f, 0.5 + 0.05);  // the 1.5 s poll finds him standing; the first unit leaves 0.2 s later
    ExpectTimes(p->paidAt, {1.7}, t0);
    p->moving = true;  // once paying, walking about inside the trigger does not stop it
    t.Run(f, 2.0);
    ExpectTimes(p->paidAt, {1.7, 1.9}, t0);
    EXPECT_EQ(t.unlockedAt.size(), 1u);
}

TEST(MoneyUnlocker, LeavingStopsPaymentsWhileUnitsInFlightStillLand) {
    Fixture f;
    MoneyTile t(f, 5, 0.2f);
    Payer* p = f.MakePayer(10);
    engine::GameObject* stranger = f.world.CreateObject("Stranger");
    t.Enter(p);
    t.Run(f, 0.3);
    t.tile->TriggerExited(&stranger->transform());  // not the payer: ignored
    t.tile->TriggerEntered(&stranger->transform());
    t.Run(f, 0.15);
    EXPECT_EQ(p->paidAt.size(), 2u);  // 0.2 and 0.4 s
    t.Exit(p);
    EXPECT_EQ(t.price->Text(), "5");  // nothing has landed yet
    t.Run(f, 2.0);
    EXPECT_EQ(p->paidAt.size(), 2u);
    EXPECT_EQ(t.tile->CurrentPrice(), 3);
    EXPECT_EQ(t.tile->CurrentDisplayPrice(), 3);
    EXPECT_EQ(t.price->Text(), "3");
}

TEST(MoneyUnlocker, AQuickExitAndReentryKeepsOneChainOfPayments) {
    // A payment scheduled before the payer left is dropped: two chains would pay twice as
    // fast and could take more than the price.
    Fixture f;
    MoneyTile t(f, 3, 0.2f);
    Payer* p = f.MakePayer(10);
    const double t0 = f.world.time();
    t.Enter(p);
    t.Run(f, 0.1);
    t.Exit(p);
    t.Run(f, 0.05);
    t.Enter(p);
    t.Run(f, 3.0);
    ExpectTimes(p->paidAt, {0.35, 0.55, 0.75}, t0);
    EXPECT_EQ(p->money, 7);
    EXPECT_EQ(t.tile->CurrentPrice(), 0);
    EXPECT_EQ(t.price->Text(), "0");
    EXPECT_EQ(t.unlockedAt.size(), 1u);
}

TEST(MoneyUnlocker, NobodyPaysMoneyHeNoLongerHas) {
    Fixture f;
    MoneyTile t(f, 3, 0.2f);
    Payer* p = f.MakePayer(1);
    t.Enter(p);
    t.Run(f, 0.1);
    p->money = 0;  // spent elsewhere before the scheduled payment fell due
    t.Run(f, 1.0);
    EXPECT_TRUE(p->paidAt.empty());
    EXPECT_EQ(p->money, 0);
    EXPECT_EQ(t.tile->CurrentPrice(), 3);
}

TEST(MoneyUnlocker, EachLandingShortensThePauseByTheTuningsPercent) {
    struct Case {
        int percent;
        int landings;
        float delay;
    };
    for (const Case c :
         {Case{0, 3, 0.2f}, Case{10, 3, 0.2f * 0.9f * 0.9f * 0.9f}, Case{100, 1, 0.0f}, Case{100, 4, 0.0f}}) {
        Fixture f(0.5f, c.percent);
        MoneyTile t(f, 10, 0.2f);
        Payer* p = f.MakePayer(100);
        t.Enter(p);
        ASSERT_TRUE(f.RunUntil([&] { return t.tile->CurrentDisplayPrice() <= 10 - c.landings; }, 10.0));
        EXPECT_EQ(t.tile->CurrentDisplayPrice(), 10 - c.landings) << c.percent;
        EXPECT_NEAR(t.tile->EditedMoneyCallDelay(), c.delay, 1e-6) << c.percent << "% after " << c.landings;
    }
}

TEST(MoneyUnlocker, AnUnlockedTileNeverTakesMoneyAgain) {
    Fixture f;
    MoneyTile t(f, 2, 0.2f);
    Payer* p = f.MakePayer(10);
    t.Enter(p);
    t.Run(f, 2.0);
    ASSERT_TRUE(t.tile->IsUnlocked());
    t.Exit(p);
    t.Enter(p);
    t.Run(f, 2.0);
    EXPECT_EQ(p->money, 8);
    EXPECT_EQ(t.unlockedAt.size(), 1u);

    // A tile that wakes unlocked (as restored after a restart) holds its full price again
    // but must not take it.
    Fixture g;
    MoneyTile restored(g, 2, 0.2f);
    restored.unlocked->SetActive(true);
    restored.locked->SetActive(false);
    Payer* q = g.MakePayer(10);
    restored.Enter(q);
    restored.Run(g, 2.0);
    EXPECT_EQ(q->money, 10);
    EXPECT_TRUE(restored.unlockedAt.empty());
    EXPECT_TRUE(g.announced.empty());
}

TEST(MoneyUnlocker, MissingWiringIsReportedAndNoPaymentIsLost) {
    Fixture f;
    MoneyTile t(f, 2, 0.2f);
    t.tile->moneyModel = nullptr;
    t.tile->OnUnlockerUnlocked = nullptr;
    Payer* p = f.MakePayer(5);
    t.Enter(p);
    t.Run(f, 2.0);
    EXPECT_EQ(p->money, 3);
    EXPECT_EQ(t.price->Text(), "0");
    EXPECT_EQ(t.unlockedAt.size(), 1u);
    EXPECT_TRUE(f.announced.empty());
    bool warned = false;
    for (const auto& e : engine::Log::Get().Entries())
        warned |= e.message == "OnUnlockerUnlocked not assigned on Tile!";
    EXPECT_TRUE(warned);
}

TEST(MoneyUnlocker, AUnitLeavesThePayersChestAndArcsHighIntoTheTile) {
    Fixture f(0.5f, 10);
    MoneyTile t(f, 5, 0.2f);
    Payer* p = f.MakePayer(1, {0, 0, -5});
    t.Enter(p);
    float startY = NAN, highest = -1e9f;
    glm::vec3 last(NAN);
    bool flying = false;
    for (int i = 0; i < 120 && t.tile->CurrentDisplayPrice() == 5; ++i) {
        f.world.Frame(kFrame);
        f.world.ForEachObject([&](engine::GameObject& o) {
            if (o.name() != "Note" || !o.activeInHierarchy()) return;
            const glm::vec3 at = o.transform().position();
            if (!flying) startY = at.y;  // where it was first seen
            flying = true;
            highest = std::max(highest, at.y);
            last = at;
        });
    }
    ASSERT_TRUE(flying);
    EXPECT_EQ(t.tile->CurrentDisplayPrice(), 4);
    // It starts at the chest, where the stack is held, not at the feet...
    EXPECT_GT(startY, 0.8f);
    // ...and rises well over both ends on its way, so it is seen flying.
    EXPECT_GT(highest, 1.0f + 0.5f);
    EXPECT_LT(last.y, 0.6f) << "it came down onto the tile";
}
