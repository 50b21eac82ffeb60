// The merchant ship's visit: waiting for the dock, arrival with the camera showcase,
// docking, the countdown and its timeout, the paid departure, and the next visit.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ShipRig.h"

using namespace shiptest;

namespace {

// Two and a half frames of slack: an event is noticed at a frame boundary, and starting one step
// from another can cost a further frame.
constexpr double kTol = 2.5 * kFrame;

// Records the timer text each time it changes.
struct TimerLog {
    std::vector<std::pair<double, std::string>> changes;
    // Stores the time at which the new text was seen, not when it was set, so it has to be called
    // every frame for the times to be exact. The first call records whatever is shown.
    void Sample(Dock& d) {
        const std::string& now = d.timer->Text();
        if (changes.empty() || changes.back().second != now) changes.emplace_back(d.world.time(), now);
    }
};

}  // namespace

TEST(MerchantShip, DockNeverBoughtMeansNoShip) {
    Dock d;
    EXPECT_TRUE(d.ship->gameObject()->activeSelf()) << "the delivery brings the ship to life";
    // Far longer than the longest pause of 8 seconds, so a ship that ignored the unpaid dock would
    // have called many times by now.
    d.world.Advance(120);
    EXPECT_FALSE(d.holder->activeSelf()) << "the ship stays hidden";
    ExpectNear(d.ship->transform().position(), kShipStart);
    EXPECT_FALSE(d.timeCanvas->activeSelf());
    EXPECT_EQ(d.timer->Text(), "");
    EXPECT_EQ(d.ship->AmountOfTasksGenerated(), 0);
    EXPECT_FALSE(d.ship->IsShipDocked());
    EXPECT_EQ(d.cam->FollowTarget(), &d.giver->transform());
    EXPECT_TRUE(d.canUseInput->Value);

    d.Carry(d.apple, 2);
    // Entering the delivery with no ship at the dock must leave the giver unregistered and its two
    // apples untouched.
    d.Enter();
    d.world.Advance(1);
    EXPECT_FALSE(d.delivery->_isGiverInRange);
    EXPECT_TRUE(d.giver->given.empty());
    EXPECT_EQ(d.Carried(d.apple), 2);
}

TEST(MerchantShip, DockPaidDuringPlayBringsTheShipInAtOnce) {
    Dock d;
    double unlockedAt = -1;
    // The time is caught inside the unlock event itself. The durations below are measured from it,
    // and the starting value of -1 shows whether the event came at all.
    d.dockTile->Unlocked.Add([&] { unlockedAt = d.world.time(); });
    d.BuyDock();
    ASSERT_GE(unlockedAt, 0);

    // Everything of the arrival starts in the frame of the unlock.
    EXPECT_TRUE(d.holder->activeSelf());
    EXPECT_TRUE(d.timeCanvas->activeSelf());
    EXPECT_EQ(d.timer->Text(), "30");
    EXPECT_FALSE(d.canUseInput->Value) << "input is locked for the showcase";
    EXPECT_EQ(d.cam->FollowTarget(), &d.giver->transform()) << "the camera waits initialCamDelay first";
    EXPECT_EQ(d.ship->AmountOfTasksGenerated(), 2);
    EXPECT_FALSE(d.ship->shipCanLeaveDock);
    EXPECT_FALSE(d.ship->shipShouldLeaveDock);
    EXPECT_EQ(d.zones[0]->GetAcceptableItemType(), d.apple);
    EXPECT_EQ(d.zones[1]->GetAcceptableItemType(), d.corn);
    EXPECT_EQ(d.zoneImages[0]->sprite, "apple-icon");
    EXPECT_EQ(d.zoneImages[1]->sprite, "corn-icon");
    EXPECT_EQ(d.zoneTexts[0]->Text(), "0/3");
    // Free slots count against the task's amount, not the room on the deck: 3 are wanted here,
    // although the zone could hold 8.
    EXPECT_EQ(d.zones[0]->FreeSlots(), 3);
    EXPECT_EQ(d.zones[0]->MaxSlots(), 8);

    ASSERT_TRUE(d.RunUntil([&] { return d.cam->FollowTarget() == &d.ship->transform(); }, 1));
    EXPECT_NEAR(d.world.time() - unlockedAt, 0.5, kTol);
    // Half a second into a 4 second arrival the ship must already lie strictly between its start
    // and the dock, which shows that it does not wait for the camera.
    const glm::vec3 midway = d.ship->transform().position();
    EXPECT_LT(midway.x, kShipStart.x);
    EXPECT_GT(midway.x, kDockedAt.x);

    ASSERT_TRUE(d.RunUntil([&] { return d.canUseInput->Value; }, 3));
    // 0.5 s of delay plus 2 s of following. The ship needs 4 s to dock, so the player gets input
    // back about 1.5 s before it arrives.
    EXPECT_NEAR(d.world.time() - unlockedAt, 2.5, kTol) << "initialCamDelay + camArrivalFollowTime";
    EXPECT_EQ(d.cam->FollowTarget(), &d.giver->transform());
    EXPECT_FALSE(d.ship->IsShipDocked()) << "the path goes on without the showcase";

    d.RunUntilDocked();
    EXPECT_NEAR(d.world.time() - unlockedAt, 4.0, kTol) << "arrivalDuration";
    EXPECT_TRUE(d.ship->CanTakeItems());
    EXPECT_TRUE(d.ship->shipCanLeaveDock);
    ExpectNear(d.ship->transform().position(), kDockedAt);
    // It sailed toward -x, bow first; its bow is its own -x axis.
    ExpectNear(d.ship->transform().rotation() * glm::vec3(-1, 0, 0), glm::vec3(-1, 0, 0), 1e-2f);
    EXPECT_EQ(d.timer->Text(), "30");
    for (const auto& e : engine::Log::Get().Entries())
        ADD_FAILURE() << "unexpected log line (zones hidden until the unlock must know their capacity): " << e.message;
}

TEST(MerchantShip, RestartWithTheDockPaidWaitsOffshoreForTheRandomPause) {
    DockOptions o;
    o.dockAlreadyBought = true;
    o.pauseMin = 5;
    o.pauseMax = 8;
    Dock d(o);
    // The rig has run its first frame by now, so the pause is measured from just after the start.
    const double start = d.world.time();
    EXPECT_TRUE(d.holder->activeSelf()) << "visible offshore at start";
    d.world.Advance(4.9);
    ExpectNear(d.ship->transform().position(), kShipStart);
    EXPECT_FALSE(d.timeCanvas->activeSelf());
    EXPECT_TRUE(d.canUseInput->Value);

    ASSERT_TRUE(d.RunUntil([&] { return d.timeCanvas->activeSelf(); }, 4));
    const double pause = d.world.time() - start;
    EXPECT_GE(pause, 5 - kTol);
    EXPECT_LE(pause, 8 + kTol);
    EXPECT_EQ(d.timer->Text(), "30");
    d.RunUntilDocked();
}

TEST(MerchantShip, CountdownRunsOutAndTheShipLeavesWithoutReward) {
    Dock d;
    TimerLog timer;
    d.BuyDock();
    // Sampled before the docking so that the first entry is the "30" shown during the arrival. The
    // log check below counts on that entry.
    timer.Sample(d);
    d.RunUntilDocked();
    const double docked = d.world.time();

    // One apple of three is delivered, then nothing more.
    d.Carry(d.apple, 1);
    // Picking up takes 0.3 s and the flight onto the deck another 0.3 s. Both fit in the first
    // second of the countdown, so no change of the text is missed before sampling resumes.
    d.Enter();
    ASSERT_TRUE(d.RunUntil([&] { return d.zones[0]->OccupiedSlots() == 1; }, 1));
    EXPECT_EQ(d.zoneTexts[0]->Text(), "1/3");
    Item* delivered = d.zones[0]->gameObject()->GetComponentInChildren<Item>();
    ASSERT_NE(delivered, nullptr) << "the apple lies on the zone";
    // The reference turns false once the item is destroyed, which a raw pointer could not show. It
    // is used below to detect the moment the deck is cleared.
    engine::Ref<Item> deliveredRef = delivered;

    ASSERT_TRUE(d.RunUntil(
        [&] {
            // The condition doubles as the sampler, since RunUntil evaluates it once per frame.
            timer.Sample(d);
            return !d.ship->IsShipDocked();
        },
        31));
    EXPECT_NEAR(d.world.time() - docked, 30, kTol);

    // "30" through the arrival, then one second less each second after docking, down to 0.
    ASSERT_EQ(timer.changes.size(), 31u);
    for (size_t i = 0; i < timer.changes.size(); ++i) {
        EXPECT_EQ(timer.changes[i].second, std::to_string(30 - static_cast<int>(i)));
        // Entry i must read 30 - i at i seconds after docking, so entry 12 reads "18" at about 12
        // s. Entry 0 has no such time, because "30" was already up before the ship docked.
        if (i > 0) {
            EXPECT_NEAR(timer.changes[i].first - docked, static_cast<double>(i), kTol);
        }
    }
    EXPECT_FALSE(d.ship->CanTakeItems());
    EXPECT_TRUE(d.ship->shipShouldLeaveDock);
    EXPECT_TRUE(d.timeCanvas->activeSelf()) << "a timeout leaves the display on, showing 0";
    EXPECT_FALSE(d.canUseInput->Value) << "the departure showcase";
    EXPECT_TRUE(deliveredRef) << "the goods stay on deck until the ship has gone";

    ASSERT_TRUE(d.RunUntil([&] { return !deliveredRef; }, 4));
    ExpectNear(d.ship->transform().position(), kShipStart);
    EXPECT_TRUE(d.rewards.empty());
    EXPECT_EQ(d.Stat("shipRewardsPaid"), 0);
    EXPECT_EQ(d.pile->MoneyOnPile() + d.pile->PendingNotes(), 0);
    // The single apple counts as delivered when it leaves with the ship, even though the
    // unfinished visit paid nothing.
    EXPECT_EQ(d.Stat("itemsDelivered"), 1);
    for (DeckPlacingZone* zone : d.zones) {
        EXPECT_EQ(zone->OccupiedSlots(), 0);
        // With the task gone nothing is wanted, so the free count is 0 and not the zone's
        // capacity.
        EXPECT_EQ(zone->FreeSlots(), 0);
    }
    EXPECT_EQ(d.ship->AmountOfTasksGenerated(), 0);
    EXPECT_EQ(d.ship->AmountOfTasksCompleted(), 0);
    EXPECT_EQ(d.timer->Text(), "0");

    // The next visit comes after the pause and starts afresh.
    ASSERT_TRUE(d.RunUntil([&] { return d.timer->Text() == "30"; }, 9));
    EXPECT_EQ(d.zoneTexts[0]->Text(), "0/3");
    EXPECT_EQ(d.zones[0]->FreeSlots(), 3);
    d.RunUntilDocked();
}

TEST(MerchantShip, FulfilledVisitOfFourAndThreePaysSevenBeforeLeaving) {
    Dock d;
    d.BuyDock();
    // Replaces the drawn amounts of 3 and 3 while the ship is still sailing, before any item can
    // land.
    d.SetTasks(4, 3);
    // One apple more than the task asks for. It must stay with the carrier, as the count of 1
    // below checks.
    d.Carry(d.apple, 5);
    d.Carry(d.corn, 3);
    d.RunUntilDocked();
    d.Enter();

    ASSERT_TRUE(d.RunUntil([&] { return !d.rewards.empty(); }, 3));
    // 4 apples and 3 corn give 7. The tasks are worth 5 each, so a reward taken from their worth
    // would show up here.
    EXPECT_EQ(d.rewards, std::vector<int>{7}) << "one unit per delivered item, not the tasks' worth";
    EXPECT_FALSE(d.timeCanvas->activeSelf()) << "the display disappears at once";
    EXPECT_FALSE(d.ship->CanTakeItems());
    EXPECT_TRUE(d.ship->shipShouldLeaveDock);
    EXPECT_TRUE(d.ship->IsShipDocked()) << "it waits for the pay-out";
    EXPECT_EQ(d.Stat("shipRewardsPaid"), 7);
    EXPECT_EQ(d.Stat("itemsDelivered"), 0) << "the goods are still on deck: counted as they leave with the ship";
    EXPECT_EQ(d.Carried(d.apple), 1);
    const double paid = d.world.time();
    const std::string timerThen = d.timer->Text();

    ASSERT_TRUE(d.RunUntil([&] { return !d.ship->IsShipDocked(); }, 2));
    EXPECT_NEAR(d.world.time() - paid, 0.6, kTol) << "after the seventh note has started";
    // Leaving depends on the notes having started, not on their landing: none is pending any more,
    // while the pile may still need a moment to reach 7.
    EXPECT_EQ(d.pile->PendingNotes(), 0);
    EXPECT_EQ(d.timer->Text(), timerThen) << "the countdown stopped";

    ASSERT_TRUE(d.RunUntil([&] { return d.pile->MoneyOnPile() == 7; }, 2));
    ASSERT_TRUE(d.RunUntil([&] { return d.ship->AmountOfTasksGenerated() == 0; }, 4));
    ExpectNear(d.ship->transform().position(), kShipStart);
    for (DeckPlacingZone* zone : d.zones) {
        EXPECT_EQ(zone->OccupiedSlots(), 0);
        EXPECT_EQ(zone->FreeSlots(), 0);
        // The slot counts are already 0, but the item objects are looked for one frame later, when
        // their removal has taken effect.
        d.world.Frame(kFrame);
        EXPECT_EQ(zone->gameObject()->GetComponentInChildren<Item>(), nullptr) << "the zones are empty after the visit";
    }
    EXPECT_EQ(d.pile->MoneyOnPile(), 7) << "the reward stays for the player";
    EXPECT_EQ(d.Stat("itemsDelivered"), 7);
}

TEST(MerchantShip, NoDeliveryListeningKeepsAFulfilledShipAtTheDock) {
    DockOptions o;
    o.zones = 1;
    o.tasksMinAmount = o.tasksMaxAmount = 1;
    o.minAmountPerTask = o.maxAmountPerTask = 1;
    o.waitingTime = 5;
    Dock d(o);
    // Must come after the rig is built, since it was the delivery that activated the ship during
    // that setup.
    d.delivery->SetEnabled(false);  // its reward handler goes; the ship stays active
    EXPECT_TRUE(d.ship->gameObject()->activeSelf());
    d.BuyDock();
    d.RunUntilDocked();

    // The last item reaches the deck by hand.
    d.Carry(d.apple, 1);
    // Bypasses the delivery and the giver: the apple goes straight from the carrier to the zone,
    // which is enough to complete the task and raise the reward event.
    d.zones[0]->AddObjToPlacingZone(d.carrier->GetLastValidItem(d.apple));
    ASSERT_TRUE(d.RunUntil([&] { return !d.rewards.empty(); }, 1));
    EXPECT_EQ(d.rewards, std::vector<int>{1});
    // Four times the waiting time of 5 seconds, so a countdown that was still running would have
    // sent the ship off.
    d.world.Advance(20);
    EXPECT_TRUE(d.ship->IsShipDocked()) << "the countdown is stopped and nobody lets it go";
    EXPECT_EQ(d.Stat("shipRewardsPaid"), 0);

    // Makes by hand the call that lets a paid ship go. The ship has left the dock by the time the
    // call returns.
    d.ship->ShipCanLeaveDock(true);
    EXPECT_FALSE(d.ship->IsShipDocked());
}
