// The tasks each visit hands its deck zones, the warnings of a deck that does not fit its
// configuration, and visits that end on the clock in unusual ways.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ShipRig.h"

using namespace shiptest;

namespace {

// Quick visits: offshore again a few seconds after each arrival.
DockOptions QuickVisits() {
    DockOptions o;
    o.dockAlreadyBought = true;
    o.waitingTime = 1;
    o.arrivalDuration = 0.5f;
    o.departureDuration = 0.5f;
    o.pauseMin = 0.2f;
    o.pauseMax = 0.4f;
    return o;
}

// What the deck looked like as a visit began.
struct Visit {
    int tasks;
    std::vector<bool> zoneShown;
    std::vector<ItemType*> kinds;
    std::vector<int> amounts;
    glm::vec3 from;
};

// Runs until `count` arrivals have begun, noting each one as it starts.
std::vector<Visit> RunVisits(Dock& d, int count) {
    std::vector<Visit> visits;
    const std::string arriving = std::to_string(d.ship->waitingTime);
    std::string last = d.timer->Text();
    for (long frame = 0; frame < 60L * 5 * count && static_cast<int>(visits.size()) < count; ++frame) {
        d.world.Frame(kFrame);
        const std::string now = d.timer->Text();
        if (now == arriving && last != arriving) {
            Visit v{d.ship->AmountOfTasksGenerated(), {}, {}, {}, d.ship->transform().position()};
            for (DeckPlacingZone* zone : d.zones) {
                v.zoneShown.push_back(zone->gameObject()->activeSelf());
                v.kinds.push_back(zone->GetAcceptableItemType());
                v.amounts.push_back(zone->FreeSlots());
            }
            visits.push_back(v);
        }
        last = now;
    }
    return visits;
}

}  // namespace

TEST(ShipTasks, MoreTasksThanZonesIsLoweredOnceAndEveryVisitUsesOneOrTwo) {
    DockOptions o = QuickVisits();
    o.tasksMinAmount = 1;
    o.tasksMaxAmount = 3;
    Dock d(o);
    const std::vector<Visit> visits = RunVisits(d, 12);
    ASSERT_EQ(visits.size(), 12u);
    EXPECT_EQ(d.LogCount("Tasks max amount doesn't mach placing zones count!"), 1) << "the lowered value stays";
    EXPECT_EQ(d.ship->tasksMaxAmount, 2);
    std::set<int> seen;
    for (const Visit& v : visits) {
        seen.insert(v.tasks);
        ExpectNear(v.from, kShipStart);
        // The first tasks in use, in list order, on the first zones; the rest hidden.
        EXPECT_TRUE(v.zoneShown[0]);
        EXPECT_EQ(v.kinds[0], d.apple);
        EXPECT_EQ(v.zoneShown[1], v.tasks == 2);
        if (v.tasks == 2) {
            EXPECT_EQ(v.kinds[1], d.corn);
        }
        for (int i = 0; i < v.tasks; ++i) EXPECT_EQ(v.amounts[static_cast<size_t>(i)], 3);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST(ShipTasks, OneTaskInUseAsksForItOnZoneZeroUntilASecondComesIntoUse) {
    DockOptions o = QuickVisits();
    Dock d(o);  // two zones, two tasks wanted
    d.taskGiver->tasksInUse = {d.appleTask};
    for (const Visit& v : RunVisits(d, 3)) {
        EXPECT_EQ(v.tasks, 1);
        EXPECT_TRUE(v.zoneShown[0]);
        EXPECT_EQ(v.kinds[0], d.apple);
        EXPECT_FALSE(v.zoneShown[1]) << "zone 1 is hidden for that visit";
    }
    // A second shopping spot opens: the next visit shows zone 1 again with the new task.
    d.taskGiver->tasksInUse.push_back(d.cornTask);
    const std::vector<Visit> later = RunVisits(d, 1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].tasks, 2);
    EXPECT_TRUE(later[0].zoneShown[1]);
    EXPECT_EQ(later[0].kinds[1], d.corn);
    EXPECT_EQ(d.zoneImages[1]->sprite, "corn-icon");
    EXPECT_EQ(d.zoneTexts[1]->Text(), "0/3");
}

TEST(ShipTasks, AmountsAboveTheFirstZonesCapacityAreLowered) {
    DockOptions o = QuickVisits();
    o.minAmountPerTask = 6;
    o.maxAmountPerTask = 20;  // the zones hold 8
    Dock d(o);
    std::set<int> amounts;
    for (const Visit& v : RunVisits(d, 10))
        for (int a : v.amounts) amounts.insert(a);
    EXPECT_EQ(d.LogCount("Max amount for task doesn't match placing zone free places amount!"), 1);
    EXPECT_EQ(d.ship->maxAmountPerTask, 8);
    EXPECT_EQ(amounts, (std::set<int>{6, 7, 8})) << "both bounds drawn";
}

TEST(ShipTasks, ADeckWithoutZonesVisitsWithoutTasksAndLeavesOnTheClock) {
    DockOptions o = QuickVisits();
    o.zones = 0;
    Dock d(o);
    const std::vector<Visit> visits = RunVisits(d, 2);
    ASSERT_EQ(visits.size(), 2u) << "it keeps calling";
    EXPECT_EQ(visits[0].tasks, 0);
    EXPECT_EQ(d.LogCount("Placing zones not assigned!"), 2) << "once per visit";
    EXPECT_TRUE(d.rewards.empty());
}

TEST(ShipTasks, AMinimumAboveTheNumberOfZonesStaysOnTheDeck) {
    DockOptions o = QuickVisits();
    o.tasksMinAmount = 3;
    o.tasksMaxAmount = 3;
    Dock d(o);
    CustomerTask* third = d.world.assets().Create<CustomerTask>("PearTask");
    third->itemType = d.world.assets().Create<ItemType>("Pear");
    d.taskGiver->tasksInUse.push_back(third);
    const std::vector<Visit> visits = RunVisits(d, 2);
    ASSERT_EQ(visits.size(), 2u);
    for (const Visit& v : visits) {
        EXPECT_EQ(v.tasks, 2) << "no more tasks than zones";
        EXPECT_TRUE(v.zoneShown[0] && v.zoneShown[1]);
    }
}

TEST(ShipTasks, AnItemLandingAfterTheCountdownNeitherPaysNorSendsTheShipTwice) {
    // The last needed item leaves 0.1 s before time runs out and flies 0.3 s: it lands while
    // the ship sails off, or after the ship has gone and its deck was cleared.
    for (const float departure : {0.5f, 0.1f}) {
        SCOPED_TRACE(departure);
        DockOptions o = QuickVisits();
        o.zones = 1;
        o.tasksMinAmount = o.tasksMaxAmount = 1;
        o.minAmountPerTask = o.maxAmountPerTask = 1;
        o.departureDuration = departure;
        o.pauseMin = o.pauseMax = 3;
        Dock d(o);
        d.Carry(d.apple, 1);
        d.RunUntilDocked(10);
        const double docked = d.world.time();
        d.world.Advance(0.9);
        d.Enter();
        ASSERT_EQ(d.giver->given.size(), 1u);
        ASSERT_TRUE(d.RunUntil([&] { return !d.ship->IsShipDocked(); }, 1));
        EXPECT_NEAR(d.world.time() - docked, 1.0, 2 * kFrame);

        d.world.Advance(1);
        EXPECT_TRUE(d.rewards.empty());
        EXPECT_EQ(d.Stat("shipRewardsPaid"), 0);
        EXPECT_EQ(d.pile->MoneyOnPile() + d.pile->PendingNotes(), 0);
        EXPECT_EQ(d.zones[0]->OccupiedSlots(), 0) << "cleared with the deck's goods";
        EXPECT_EQ(d.zones[0]->gameObject()->GetComponentInChildren<Item>(), nullptr);
        EXPECT_EQ(d.Stat("itemsDelivered"), 1);
        ExpectNear(d.ship->transform().position(), kShipStart);

        // One departure, one pause, then visits from offshore with a fresh deck.
        const std::vector<Visit> next = RunVisits(d, 2);
        ASSERT_EQ(next.size(), 2u);
        for (const Visit& v : next) {
            ExpectNear(v.from, kShipStart);
            EXPECT_EQ(v.amounts[0], 1);
        }
        EXPECT_EQ(d.zoneTexts[0]->Text(), "0/1");
    }
}

TEST(ShipTasks, AShowcaseCutShortByTheShipGoingAwayGivesInputAndCameraBack) {
    Dock d;
    d.BuyDock();
    d.world.Advance(1);  // the camera follows the ship
    ASSERT_EQ(d.cam->FollowTarget(), &d.ship->transform());
    ASSERT_FALSE(d.canUseInput->Value);
    d.ship->gameObject()->SetActive(false);
    EXPECT_TRUE(d.canUseInput->Value);
    EXPECT_EQ(d.cam->FollowTarget(), &d.giver->transform());
}
