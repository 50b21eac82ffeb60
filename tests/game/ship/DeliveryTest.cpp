// Delivery onto the docked ship: the passes every 0.1 s, the deck zones' slots and counters,
// givers leaving or arriving at the wrong time, and the reward's way into the money pile.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ShipRig.h"

using namespace shiptest;

namespace {

constexpr double kTol = 1.5 * kFrame;

// A ship on its way in whose zones ask for `apples` and `corns`.
struct DockedShip : Dock {
    explicit DockedShip(int apples, int corns, const DockOptions& o = {}) : Dock(o) {
        BuyDock();
        SetTasks(apples, corns);
    }
};

}  // namespace

TEST(DeckDelivery, TwoZonesTakeOneItemEachPerPassUntilBothAreReserved) {
    DockedShip d(2, 1);
    d.Carry(d.apple, 3);
    d.Carry(d.corn, 1);
    d.RunUntilDocked();
    const double t0 = d.world.time();
    d.Enter();

    // First pass, at once: an apple to zone 0 and the corn to zone 1.
    ASSERT_EQ(d.giver->given.size(), 2u);
    EXPECT_EQ(d.giver->given[0], std::make_pair(t0, d.apple));
    EXPECT_EQ(d.giver->given[1], std::make_pair(t0, d.corn));
    EXPECT_EQ(d.zones[0]->FreeSlots(), 1);
    EXPECT_EQ(d.zones[1]->FreeSlots(), 0);
    EXPECT_EQ(d.zones[0]->OccupiedSlots(), 0) << "items count only when they land";

    // Second pass: the other apple. Third: nothing fits, so the routine ends after its wait.
    ASSERT_TRUE(d.RunUntil([&] { return d.giver->finished > 0; }, 1));
    ASSERT_EQ(d.giver->given.size(), 3u);
    EXPECT_EQ(d.giver->given[2].second, d.apple);
    EXPECT_NEAR(d.giver->given[2].first - t0, 0.1, kTol);
    EXPECT_NEAR(d.world.time() - t0, 0.3, kTol);
    EXPECT_EQ(d.giver->finished, 1);
    EXPECT_EQ(d.giver->reordered, 1);
    EXPECT_EQ(d.Carried(d.apple), 1) << "one apple stays with the player";
    EXPECT_TRUE(d.delivery->_isGiverInRange) << "still registered until he walks out";

    ASSERT_TRUE(d.RunUntil([&] { return !d.rewards.empty(); }, 1));
    EXPECT_EQ(d.rewards, std::vector<int>{3});
}

TEST(DeckDelivery, ZoneFillsItsSlotsInOrderAndCompletesOnceAtTheLastLanding) {
    DockedShip d(3, 2);
    d.Carry(d.apple, 4);
    d.RunUntilDocked();
    int completed = 0;
    std::vector<std::pair<double, std::string>> texts{{d.world.time(), d.zoneTexts[0]->Text()}};
    d.zones[0]->OnTaskCompleted.Add([&] {
        ++completed;
        texts.emplace_back(-1, "completed");
    });
    const double t0 = d.world.time();
    d.Enter();
    for (int i = 0; i < 90; ++i) {
        d.world.Frame(kFrame);
        if (texts.back().second != d.zoneTexts[0]->Text()) texts.emplace_back(d.world.time(), d.zoneTexts[0]->Text());
    }

    // Sent at 0, 0.1, 0.2 s; each lands a 0.3 s flight later; no fourth is accepted.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].second, "0/3");
    EXPECT_EQ(texts[1].second, "1/3");
    EXPECT_EQ(texts[2].second, "2/3");
    EXPECT_EQ(texts[3].second, "completed") << "called at the landing that makes the counts equal";
    EXPECT_EQ(texts[4].second, "3/3");
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(texts[static_cast<size_t>(i)].first - t0, 0.3 + 0.1 * (i - 1), kTol);
    EXPECT_NEAR(texts[4].first - t0, 0.5, kTol);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(d.zones[0]->OccupiedSlots(), 3);
    EXPECT_EQ(d.zones[0]->FreeSlots(), 0);
    EXPECT_EQ(d.Carried(d.apple), 1);

    // Each item lies in its own slot (depth first): local (0,0,0), (0,0,0.5), (0.5,0,0).
    std::vector<Item*> onZone;
    engine::GameObject* zoneObject = d.zones[0]->gameObject();
    for (size_t i = 0; i < zoneObject->childCount(); ++i)
        if (Item* item = zoneObject->GetChild(i)->GetComponent<Item>()) onZone.push_back(item);
    ASSERT_EQ(onZone.size(), 3u);
    const glm::vec3 slots[] = {{0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(onZone[i]->gameObject()->parent(), d.zones[0]->gameObject());
        ExpectNear(onZone[i]->transform().position(), d.zones[0]->transform().TransformPoint(slots[i]), 1e-3f);
    }
}

TEST(DeckDelivery, ZoneCountersAndTheResetOfAZoneThatHasNotStarted) {
    DockedShip s(1, 1);
    // A zone built in code and never woken: no start yet.
    engine::GameObject* o = s.world.CreateObjectQuiet("LooseZone");
    auto* zone = o->AddComponent<DeckPlacingZone>();
    auto* text = s.world.CreateObjectQuiet("Amount", o)->AddComponent<engine::TextLabel>();
    zone->taskAmountTxt = text;
    zone->SetupTask(s.appleTask, 5);
    EXPECT_EQ(text->Text(), "0/5");
    EXPECT_EQ(zone->FreeSlots(), 5);
    zone->DestroyAllItemsAndReset();
    EXPECT_EQ(zone->FreeSlots(), 5) << "a zone used before its start ignores the reset";

    // A task of 1 with its item in the air: reserved, not yet delivered.
    s.Carry(s.apple, 1);
    s.RunUntilDocked();
    s.Enter();
    s.world.Advance(0.15);
    EXPECT_EQ(s.zones[0]->FreeSlots(), 0);
    EXPECT_EQ(s.zones[0]->OccupiedSlots(), 0);
    EXPECT_EQ(s.zoneTexts[0]->Text(), "0/1");
    s.world.Advance(0.2);
    EXPECT_EQ(s.zones[0]->OccupiedSlots(), 1);
    EXPECT_EQ(s.zoneTexts[0]->Text(), "1/1");
}

TEST(DeckDelivery, GiverWalkingOffKeepsWhatIsInTheAirAndTheRestOfHisStack) {
    DockedShip d(4, 1);
    d.Carry(d.apple, 4);
    d.RunUntilDocked();
    d.Enter();
    d.world.Advance(0.15);  // two passes: two apples sent
    ASSERT_EQ(d.giver->given.size(), 2u);
    d.Exit();
    EXPECT_EQ(d.giver->reordered, 1) << "his stack closes up at once";
    EXPECT_EQ(d.giver->finished, 1);
    EXPECT_FALSE(d.delivery->_isGiverInRange);

    d.world.Advance(1);
    EXPECT_EQ(d.giver->given.size(), 2u) << "nothing more leaves him";
    EXPECT_EQ(d.giver->reordered, 1) << "the routine ends without telling him again";
    EXPECT_EQ(d.giver->finished, 1);
    EXPECT_EQ(d.zones[0]->OccupiedSlots(), 2) << "the items already sent land and count";
    EXPECT_EQ(d.Carried(d.apple), 2);

    d.Enter();  // back again: served anew
    EXPECT_EQ(d.giver->given.size(), 3u);
}

TEST(DeckDelivery, EntriesWhileTheShipIsNotDockedAreIgnoredUntilTheGiverComesBack) {
    DockedShip d(2, 1);
    d.Carry(d.apple, 2);
    d.Enter();  // during the arrival
    EXPECT_FALSE(d.delivery->_isGiverInRange);
    d.RunUntilDocked();
    d.world.Advance(1);
    EXPECT_TRUE(d.giver->given.empty()) << "standing there when the ship docks is not enough";
    d.Exit();
    EXPECT_EQ(d.giver->reordered, 0) << "an exit of an unregistered giver is ignored";
    d.Enter();
    EXPECT_EQ(d.giver->given.size(), 1u);
}

TEST(DeckDelivery, GiverWithoutMatchingItemsIsToldAfterOneEmptyPass) {
    DockedShip d(2, 0);  // only apples are wanted
    d.Carry(d.corn, 2);
    d.RunUntilDocked();
    const double t0 = d.world.time();
    d.Enter();
    ASSERT_TRUE(d.RunUntil([&] { return d.giver->finished > 0; }, 1));
    EXPECT_NEAR(d.world.time() - t0, 0.1, kTol);
    EXPECT_EQ(d.giver->reordered, 1);
    EXPECT_TRUE(d.giver->given.empty());
    EXPECT_EQ(d.Carried(d.corn), 2);
}

TEST(DeckDelivery, ASecondGiverIsIgnoredWhileOneIsRegistered) {
    DockedShip d(3, 1);
    d.RunUntilDocked();
    // A stocker-like second carrier, with apples of its own.
    engine::GameObject* o = d.world.CreateObjectQuiet("Stocker");
    auto* carrier2 = o->AddComponent<ItemCarrier>();
    carrier2->maxCarryingCapacity = d.capacity;
    carrier2->tweenSettingsValue = d.tuning;
    carrier2->itemsParent = &o->transform();
    auto* stocker = o->AddComponent<Giver>();
    stocker->carrier = carrier2;
    d.world.Wake(o);
    engine::GameObject* a = d.world.CreateObject("Apple");
    a->AddComponent<Item>()->myItemType = d.apple;
    carrier2->IncreaseAmountOfCarryingItems(1);
    carrier2->AddItemToCarry(a->GetComponent<Item>(), {});
    d.world.Advance(0.3);

    d.Enter();  // the player carries nothing: served, ends at once, stays registered
    d.delivery->TriggerEntered(&stocker->transform());
    d.world.Advance(0.5);
    EXPECT_TRUE(stocker->given.empty());
    d.Exit();
    d.delivery->TriggerEntered(&stocker->transform());
    EXPECT_EQ(stocker->given.size(), 1u);
}

TEST(DeckDelivery, AGiverThatVanishedWhileRegisteredDoesNotBlockTheDock) {
    DockedShip d(3, 1);
    d.RunUntilDocked();
    engine::GameObject* o = d.world.CreateObject("DoomedStocker");
    auto* doomed = o->AddComponent<Giver>();
    doomed->carrier = d.carrier;  // empty stack: served, ends, stays registered
    d.delivery->TriggerEntered(&o->transform());
    d.world.Advance(0.2);
    ASSERT_TRUE(d.delivery->_isGiverInRange);
    d.world.Destroy(o);
    d.world.Frame(kFrame);

    d.Carry(d.apple, 1);
    d.Enter();
    EXPECT_EQ(d.giver->given.size(), 1u);
}

TEST(DeckDelivery, WithoutAMoneyPileTheVisitStillEnds) {
    DockOptions o;
    o.withMoneyStack = false;
    DockedShip d(1, 1, o);
    d.Carry(d.apple, 1);
    d.Carry(d.corn, 1);
    d.RunUntilDocked();
    d.Enter();
    ASSERT_TRUE(d.RunUntil([&] { return !d.ship->IsShipDocked(); }, 2));
    EXPECT_EQ(d.rewards, std::vector<int>{2});
    EXPECT_TRUE(d.LogHas("DeckDelivery has no moneyStack"));
    EXPECT_EQ(d.Stat("shipRewardsPaid"), 0) << "nothing was paid";
}
