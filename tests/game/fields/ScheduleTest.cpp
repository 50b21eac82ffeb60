/*
 * Checks when poison events start, how often they repeat and how many fields each one hits. The
 * fixture wires three announced fields, an unlock tile and the scheduler, then runs one frame so
 * that all of them have started. From there a test buys the tile, or builds it as already bought,
 * advances world time and reads the cumulative play counts of the poison effects. No character is
 * created, so a poisoned field stays poisoned, and totals above three come from fields poisoned
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "_01_Scripts/Fields/FieldEventsManager.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"

#include "FieldsRig.h"

using namespace fieldstest;
using farm::_01_Scripts::Fields::FieldEventsManager;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;

namespace {

// Three fields, a sprayer tile and the scheduler with the given amounts and interval.
struct ScheduleWorld : FieldWorld {
    std::vector<FieldParts> fields;
    GroundUnlockerMoney* tile;
    engine::GameObject* unlockedContent;
    FieldEventsManager* events;

    ScheduleWorld(int minAmount, int maxAmount, float minTime, float maxTime, bool boughtBefore = false) {
        for (int i = 0; i < 3; ++i) fields.push_back(MakeField("F" + std::to_string(i), {30.0f * i, 0, 0}, 10, 1, 1));
        engine::GameObject* tileObj = world.CreateObjectQuiet("SprayerTile");
        tile = tileObj->AddComponent<GroundUnlockerMoney>();
        unlockedContent = world.CreateObjectQuiet("Unlocked", tileObj);
        // Must be set before the scheduler wakes, because content that is already active is what
        // starts the schedule without a purchase.
        unlockedContent->SetActive(boughtBefore);  // as the save restores it
        tile->unlocked = unlockedContent;
        tile->objUnlockPrice = 10;
        world.Wake(tileObj);
        engine::GameObject* scheduler = world.CreateObjectQuiet("FieldEvents");
        events = scheduler->AddComponent<FieldEventsManager>();
        events->sprayerUnlocker = tile;
        events->minFieldAmount = minAmount;
        events->maxFieldAmount = maxAmount;
        events->minTimeBetweenPoison = minTime;
        events->maxTimeBetweenPoison = maxTime;
        world.Wake(scheduler);
        // The fields register with the manager when they start, so this frame has to pass before
        // an event can find any of them.
        world.Advance(kFrame);
    }

    /// What a bought tile does.
    void Buy() {
        unlockedContent->SetActive(true);
        tile->Unlocked.Invoke();
    }
    /// Poisonings so far per field (each one plays the poison effect once).
    std::vector<int> Poisonings() const {
        // Counts only grow, so callers compare two snapshots to get the poisonings of one period.
        std::vector<int> n;
        for (const FieldParts& f : fields) n.push_back(f.particle->PlayCount());
        return n;
    }
    int Total() const {
        int t = 0;
        for (int n : Poisonings()) t += n;
        return t;
    }
};

}  // namespace

TEST(PoisonSchedule, NothingIsEverPoisonedWhileTheSprayerTileIsNotBought) {
    ScheduleWorld w(1, 3, 2, 2);
    // Sixty intervals of 2 s, so a schedule running by mistake would show up in the total.
    w.world.Advance(120);
    EXPECT_FALSE(w.events->ScheduleStarted());
    EXPECT_EQ(w.Total(), 0);
    for (const FieldParts& f : w.fields) EXPECT_FALSE(f.field->IsFieldPoisoned());
}

TEST(PoisonSchedule, BuyingTheTileStartsOneRepeatingEventAtTheDrawnInterval) {
    ScheduleWorld w(1, 1, 5, 5);
    w.world.Advance(3);
    w.Buy();
    // With one field per event, a second schedule would make the total 2 instead of 1 at the first
    // event.
    w.Buy();  // a second announcement must not start a second schedule
    const double boughtAt = w.world.unscaledTime();
    EXPECT_TRUE(w.events->ScheduleStarted());
    EXPECT_FLOAT_EQ(w.events->TimeBetweenPoison(), 5.0f);

    const double first = w.RunUntil([&] { return w.Total() > 0; }, 10);
    // RunUntil gives -1 on a timeout, which must stop the test before the subtraction below.
    ASSERT_GT(first, 0);
    EXPECT_NEAR(first - boughtAt, 5.0, 2 * kFrame);
    EXPECT_EQ(w.Total(), 1);
    // Then every 5 s with the same interval, even with the manager disabled.
    w.events->SetEnabled(false);
    // Counted from the first event, this reaches 4.9 s, the next step 5.1 s and the last 45.1 s:
    // one, two and then ten poisonings.
    w.world.Advance(4.9);
    EXPECT_EQ(w.Total(), 1);
    w.world.Advance(0.2);
    EXPECT_EQ(w.Total(), 2);
    w.world.Advance(5.0 * 8);
    EXPECT_EQ(w.Total(), 10);
}

TEST(PoisonSchedule, ATileBoughtInAnEarlierRunStartsTheScheduleAtStart) {
    ScheduleWorld w(1, 1, 4, 4, /*boughtBefore=*/true);
    EXPECT_TRUE(w.events->ScheduleStarted());
    w.world.Advance(3.8);
    EXPECT_EQ(w.Total(), 0);
    w.world.Advance(0.4);
    EXPECT_EQ(w.Total(), 1);
}

TEST(PoisonSchedule, EachEventDrawsItsAmountAndItsFieldsIndependently) {
    struct Case {
        int minAmount, maxAmount;
        int fewest, most;  // poisonings per event
    };
    // A fixed amount, a range whose two ends must both occur, and a range where negative draws
    // must poison nothing.
    for (const Case c : {Case{2, 2, 2, 2}, Case{0, 1, 0, 1}, Case{-2, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "amounts " << c.minAmount << ".." << c.maxAmount);
        ScheduleWorld w(c.minAmount, c.maxAmount, 1, 1);
        w.Buy();
        // Half an interval of offset puts each event mid-window: the first window runs from 0.5 s
        // to 1.5 s around the event at 1 s.
        w.world.Advance(0.5);
        std::vector<int> seen;  // poisonings of each event
        std::vector<int> distinct;
        for (int e = 0; e < 30; ++e) {
            const std::vector<int> before = w.Poisonings();
            w.world.Advance(1.0);
            const std::vector<int> after = w.Poisonings();
            int n = 0, fields = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                // Counts going from {1, 0, 2} to {3, 0, 2} give two poisonings but one distinct
                // field.
                n += after[i] - before[i];
                fields += after[i] > before[i];
            }
            seen.push_back(n);
            distinct.push_back(fields);
        }
        for (size_t e = 0; e < seen.size(); ++e) {
            EXPECT_GE(seen[e], c.fewest);
            EXPECT_LE(seen[e], c.most);
            EXPECT_LE(distinct[e], seen[e]);  // the same field may be drawn twice
        }
        if (c.fewest != c.most) {  // both ends of the range come up
            // If both amounts are equally likely, 30 draws miss one of them about once in 2^29
            // runs.
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.fewest), seen.end());
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.most), seen.end());
        }
    }
}

TEST(PoisonSchedule, AnEmptyRegistryPoisonsNothing) {
    FieldWorld w;
    // Without the event the field never reaches the manager, so the registry stays empty although
    // a field exists.
    FieldParts unannounced = w.MakeField("Silent", {0, 0, 0}, 10, 0, 1, /*announce=*/false);
    engine::GameObject* tileObj = w.world.CreateObjectQuiet("SprayerTile");
    auto* tile = tileObj->AddComponent<GroundUnlockerMoney>();
    tile->unlocked = w.world.CreateObjectQuiet("Unlocked", tileObj);
    w.world.Wake(tileObj);
    engine::GameObject* scheduler = w.world.CreateObjectQuiet("FieldEvents");
    auto* events = scheduler->AddComponent<FieldEventsManager>();
    events->sprayerUnlocker = tile;
    events->minFieldAmount = events->maxFieldAmount = 3;
    events->minTimeBetweenPoison = events->maxTimeBetweenPoison = 1;
    w.world.Wake(scheduler);
    w.world.Advance(0.1);
    tile->Unlocked.Invoke();
    w.world.Advance(5);
    EXPECT_TRUE(events->ScheduleStarted());
    EXPECT_FALSE(unannounced.field->IsFieldPoisoned());
    bool warned = false;
    // The field's missing event has to leave a log entry that names it.
    for (const auto& e : engine::Log::Get().Entries()) warned |= e.message.find("OnFieldAdded") != std::string::npos;
    EXPECT_TRUE(warned);
}
