// The stocker's trips on a small navigation mesh: choosing the shelf, collecting at a bed,
// the time limit, delivering, leftovers to the trash can, start-up, beds learned late,
// fields, and that it always goes back to work while one of its shelves has room.
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Stats.h"

#include "StockerRig.h"

using namespace stockertest;

namespace {

// Where things stand in most tests (metres).
const glm::vec3 kCan{-15, 0, 0};
const glm::vec3 kAtCan{-15, 0, 1};  // the can's trigger spot: a stocker here is emptied at once
const glm::vec3 kBed{0, 0, 10};
const glm::vec3 kShelf{0, 0, -10};

float AgentSpeed(const Stocker* s) { return s->customerWalkScript->navAgent()->speed; }

}  // namespace

TEST(Stocker, RestocksItsShelfFromABedOfItsKind) {
    Store s;
    s.MakeTrashcan(kCan);
    s.MakeBed("AppleBed", s.apple, kBed);
    s.MakeBed("PearBed", s.pear, {10, 0, 10});
    s.MakeField("Field", kBed, {6, 2, 6});
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, kShelf, 3, 0, false);
    Stocker* st = s.MakeStocker(kAtCan);
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 1.0)) << "the start-up visit to the can";

    st->AddPlacingZoneToWork(shelf);
    EXPECT_EQ(st->AmountOfPlacesToWork(), 1);
    EXPECT_TRUE(st->IsGoingToTakeItems());
    EXPECT_EQ(st->CurrentZoneToRestock(), shelf);
    EXPECT_EQ(st->AmountOfItemsToTake(), 3);
    EXPECT_TRUE(st->WantsToTakeThisItemType(s.apple));
    EXPECT_FALSE(st->WantsToTakeThisItemType(s.pear));
    ASSERT_EQ(st->itemTypeGivingZonePairs.size(), 1u);
    EXPECT_EQ(st->itemTypeGivingZonePairs[0].itemTypeOfZones, s.apple);
    EXPECT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u) << "only the bed of its kind";

    // The bed lies in a field: sickle out and slower while inside.
    ASSERT_TRUE(s.RunUntil([&] { return st->FieldsEnteredCount() == 1; }, 10.0));
    EXPECT_TRUE(st->sickleObj->activeSelf());
    EXPECT_FLOAT_EQ(AgentSpeed(st), 2);

    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToPlaceItems(); }, 10.0));
    EXPECT_FALSE(st->IsGoingToTakeItems());
    EXPECT_EQ(st->AmountOfItemsTakenInThisRound(), 3);
    EXPECT_EQ(Carried(st), 3);
    EXPECT_EQ(st->CurrentItemTypeToTake(), nullptr) << "the bed stops giving once the amount is reached";
    EXPECT_EQ(st->animator->TriggerCount(Stocker::Cut), 3);

    ASSERT_TRUE(s.RunUntil([&] { return shelf->OccupiedSlots() == 3 && Idle(st); }, 15.0));
    EXPECT_EQ(Carried(st), 0);
    EXPECT_EQ(st->CurrentZoneToRestock(), nullptr);
    EXPECT_EQ(st->AmountOfItemsToTake(), 0);
    EXPECT_EQ(st->AmountOfItemsTakenInThisRound(), 0);
    EXPECT_EQ(st->FieldsEnteredCount(), 0u);
    EXPECT_FALSE(st->sickleObj->activeSelf());
    EXPECT_FLOAT_EQ(AgentSpeed(st), 6);

    // A full shelf keeps it idle through later checks.
    s.world.Advance(6);
    EXPECT_TRUE(Idle(st));
    EXPECT_EQ(shelf->OccupiedSlots(), 3);
}

TEST(Stocker, ChoosesTheShelfWithTheMostRoomTheEarlierOnATie) {
    struct Case {
        int slotsA, stockA, slotsB, stockB;
        int expected;  // 0: A, 1: B, -1: none
    };
    const std::vector<Case> cases = {
        {3, 0, 3, 0, 0},  // equal room: the earlier shelf
        {2, 0, 5, 0, 1},
        {6, 1, 5, 0, 0},
        {2, 2, 1, 1, -1},  // both full: no trip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.slotsA - c.stockA << " free, B " << c.slotsB - c.stockB
                                        << " free");
        Store s;
        // No bed of the kind: the check records its choice but cannot set off.
        PlacingZone* a = s.MakeShelf("ShelfA", s.apple, {-5, 0, 0}, c.slotsA, c.stockA, false);
        PlacingZone* b = s.MakeShelf("ShelfB", s.apple, {5, 0, 0}, c.slotsB, c.stockB, false);
        Stocker* st = s.MakeStocker({0, 0, 5});
        st->AddPlacingZoneToWork(a);
        st->AddPlacingZoneToWork(b);
        PlacingZone* want = c.expected == 0 ? a : c.expected == 1 ? b : nullptr;
        EXPECT_EQ(st->CurrentZoneToRestock(), want);
        EXPECT_TRUE(Idle(st)) << "no bed: no walking flag, so the next check starts over";
        if (want) {
            EXPECT_EQ(st->AmountOfItemsToTake(), want->FreeSlots());
        }
    }
}

TEST(Stocker, AFullCarrierEndsTheCollectingAndTheNextCheckFetchesTheRest) {
    Store s;
    s.MakeTrashcan(kCan);
    s.MakeBed("AppleBed", s.apple, kBed);
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, kShelf, 4, 0, false);
    Stocker* st = s.MakeStocker(kAtCan, {.capacity = 3});
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 1.0));

    st->AddPlacingZoneToWork(shelf);
    EXPECT_EQ(st->AmountOfItemsToTake(), 4);
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToPlaceItems(); }, 15.0));
    EXPECT_EQ(Carried(st), 3);
    EXPECT_EQ(st->CurrentItemTypeToTake(), nullptr);

    ASSERT_TRUE(s.RunUntil([&] { return shelf->OccupiedSlots() == 3; }, 15.0));
    // The trip ended with empty hands: straight off for the last slot.
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTakeItems(); }, 2.0));
    EXPECT_EQ(st->AmountOfItemsToTake(), 1);
    ASSERT_TRUE(s.RunUntil([&] { return shelf->OccupiedSlots() == 4 && Idle(st); }, 20.0));
    EXPECT_EQ(s.world.Service<engine::Stats>().Get("itemsTrashed"), 0);
}

TEST(Stocker, LeavesTheBedWhenAnItemLandsAfterTheTimeLimit) {
    Store s;
    s.MakeTrashcan(kCan);
    s.MakeBed("SlowBed", s.apple, kBed, /*spawnTime*/ 1.5f);
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, kShelf, 10, 0, false);
    Stocker* st = s.MakeStocker(kAtCan, {.timeToTakeItems = 2});
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 1.0));

    st->AddPlacingZoneToWork(shelf);
    std::vector<double> arrivals;
    ASSERT_TRUE(s.RunUntil(
        [&] {
            if (st->AmountOfItemsTakenInThisRound() > static_cast<int>(arrivals.size()))
                arrivals.push_back(s.world.time());
            return st->IsGoingToPlaceItems();
        },
        20.0));
    // First item starts the clock; the second (1.5 s) stays; the third (3 s) leaves.
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_NEAR(arrivals[1] - arrivals[0], 1.5, 0.15);
    EXPECT_NEAR(arrivals[2] - arrivals[0], 3.0, 0.2);
    EXPECT_EQ(Carried(st), 3);
    EXPECT_TRUE(st->WantsToTakeThisItemType(s.apple)) << "the time limit leaves the wanted kind set";

    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTakeItems(); }, 15.0)) << "back for the other 7 slots";
    EXPECT_EQ(shelf->OccupiedSlots(), 3);
    EXPECT_EQ(Carried(st), 0);
    EXPECT_EQ(st->AmountOfItemsToTake(), 7);
}

TEST(Stocker, CarriesWhatAShelfFilledMeanwhileCannotTakeToTheTrashCan) {
    struct Case {
        int stockedByHand, placedByStocker;
    };
    for (const Case c : {Case{2, 1}, Case{3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.stockedByHand << " stocked by hand");
        Store s;
        Trashcan* can = s.MakeTrashcan(kCan);
        s.MakeBed("AppleBed", s.apple, kBed);
        // Far from the bed, so the hand stocking is over before the stocker arrives.
        PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, {0, 0, -20}, 3, 0, false);
        Stocker* st = s.MakeStocker(kAtCan);
        ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 1.0));

        st->AddPlacingZoneToWork(shelf);
        ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToPlaceItems(); }, 15.0));
        ASSERT_EQ(Carried(st), 3);
        s.StockByHand(shelf, s.apple, c.stockedByHand);
        ASSERT_FALSE(Idle(st) && !st->IsGoingToPlaceItems()) << "still on its way";

        ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTrashItems(); }, 15.0));
        EXPECT_EQ(shelf->OccupiedSlots(), 3);
        EXPECT_EQ(Carried(st), 3 - c.placedByStocker);
        EXPECT_EQ(st->CurrentZoneToRestock(), nullptr);

        ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 15.0));
        EXPECT_EQ(Carried(st), 0);
        EXPECT_EQ(s.world.Service<engine::Stats>().Get("itemsTrashed"), 3 - c.placedByStocker);
        EXPECT_LT(glm::distance(st->transform().position(), can->GetTriggerSpotPos()), 1.5f) << "it waits at the can";
    }
}

TEST(Stocker, CutOffAtTheCanByAnotherGiverItIsEmptiedAtItsNextCheck) {
    Store s;
    Trashcan* can = s.MakeTrashcan(kCan);
    s.MakeBed("AppleBed", s.apple, kBed);
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, {0, 0, -20}, 3, 0, false);
    Stocker* st = s.MakeStocker(kAtCan);
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 1.0));
    st->AddPlacingZoneToWork(shelf);
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToPlaceItems(); }, 15.0));
    s.StockByHand(shelf, s.apple, 3);  // all three become leftovers

    // While the can empties the stocker, the player walks in with nothing and takes its turn.
    ASSERT_TRUE(s.RunUntil([&] { return can->isGiverInRange && Carried(st) == 2; }, 20.0));
    engine::GameObject* player = s.world.CreateObject("Player");
    player->transform().SetPosition(can->GetTriggerSpotPos());
    player->AddComponent<TestGiver>();
    can->TriggerEntered(&player->transform());
    ASSERT_TRUE(s.RunUntil([&] { return !can->isGiverInRange; }, 2.0));
    can->TriggerExited(&player->transform());
    EXPECT_EQ(Carried(st), 2) << "only the item already on its way went";
    EXPECT_EQ(s.world.Service<engine::Stats>().Get("itemsTrashed"), 1);
    EXPECT_TRUE(st->IsGoingToTrashItems());

    // Standing in the trigger it gets no new contact; its periodic check offers it again.
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, Stocker::kRestockCheckInterval + 1.0));
    EXPECT_EQ(Carried(st), 0);
    EXPECT_EQ(s.world.Service<engine::Stats>().Get("itemsTrashed"), 3);
}

TEST(Stocker, HiredWhileJobsAreHandedOutItEmptiesAtTheCanThenGoesToWork) {
    Store s;
    s.MakeManager();
    s.MakeTrashcan(kCan);
    s.MakeBed("AppleBed", s.apple, kBed);
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, kShelf, 3);
    s.world.Advance(1.1);
    ASSERT_TRUE(s.manager->CanAssignJobs());
    ASSERT_EQ(s.manager->availableGroceryPlacesList.size(), 1u);

    // Its own announcement gives it the shelf and sends it off to the bed; the start-up
    // walk to the can then takes over.
    Stocker* st = s.MakeStocker({-5, 0, 0});
    const double hired = s.world.time();
    EXPECT_EQ(st->AmountOfPlacesToWork(), 1);
    EXPECT_TRUE(st->IsGoingToTrashItems());
    EXPECT_FALSE(st->IsGoingToTakeItems());
    EXPECT_FALSE(st->WantsToTakeThisItemType(s.apple)) << "no bed on the way may feed it";

    // Emptied at the can, it sets off at once, not at its first periodic check.
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTakeItems(); }, 10.0));
    EXPECT_FALSE(st->IsGoingToTrashItems());
    EXPECT_LT(s.world.time() - hired, Stocker::kRestockCheckInterval);
    ASSERT_TRUE(s.RunUntil([&] { return shelf->OccupiedSlots() == 3 && Idle(st); }, 20.0));

    // Customers empty part of the shelf: the next check sends it off again.
    s.Buy(shelf, s.apple, 2);
    ASSERT_EQ(shelf->FreeSlots(), 2);
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTakeItems(); }, Stocker::kRestockCheckInterval + 0.1));
    EXPECT_EQ(st->AmountOfItemsToTake(), 2);
    ASSERT_TRUE(s.RunUntil([&] { return shelf->OccupiedSlots() == 3 && Idle(st); }, 20.0));
    EXPECT_EQ(s.world.Service<engine::Stats>().Get("itemsTrashed"), 0);
}

TEST(Stocker, RecordsAnnouncedBedsOnlyAfterItsFirstSecond) {
    Store s;
    s.MakeBed("AppleBedA", s.apple, {-10, 0, 10});
    PlacingZone* apples = s.MakeShelf("AppleShelf", s.apple, kShelf, 3, 0, false);
    Stocker* idle = s.MakeStocker({5, 0, 0});  // works nothing: no pairs at all
    Stocker* st = s.MakeStocker({0, 0, 0});
    st->AddPlacingZoneToWork(apples);  // the pair for apples is built now, with bed A
    ASSERT_EQ(st->itemTypeGivingZonePairs.size(), 1u);
    ASSERT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u);

    s.MakeBed("AppleBedB", s.apple, {0, 0, 15});
    s.world.Frame(kFrame);  // it starts and announces itself
    EXPECT_FALSE(st->CanTakeNewZones());
    EXPECT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u) << "announced in the first second";

    s.world.Advance(1.0);
    ASSERT_TRUE(st->CanTakeNewZones());
    GivingZone* c = s.MakeBed("AppleBedC", s.apple, {10, 0, 10});
    GivingZone* pearBed = s.MakeBed("PearBed", s.pear, {10, 0, 15});
    s.world.Frame(kFrame);
    ASSERT_EQ(st->itemTypeGivingZonePairs.size(), 2u);
    ASSERT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 2u);
    EXPECT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom[1].Get(), c);
    EXPECT_EQ(st->itemTypeGivingZonePairs[1].itemTypeOfZones, s.pear) << "a new pair, as a pair exists";
    ASSERT_EQ(st->itemTypeGivingZonePairs[1].givingZonesToTakeFrom.size(), 1u);
    EXPECT_EQ(st->itemTypeGivingZonePairs[1].givingZonesToTakeFrom[0].Get(), pearBed);
    EXPECT_TRUE(idle->itemTypeGivingZonePairs.empty()) << "with no pairs at all a bed is ignored";
}

TEST(Stocker, FindsABedItMissedWhenItsShelfHasNoOtherBed) {
    Store s;
    PlacingZone* pears = s.MakeShelf("PearShelf", s.pear, kShelf, 2, 0, false);
    Stocker* st = s.MakeStocker({0, 0, 0});
    const double started = s.world.time();
    st->AddPlacingZoneToWork(pears);  // no pear bed yet: an empty pair
    EXPECT_TRUE(Idle(st));
    s.MakeBed("PearBed", s.pear, kBed);  // announced while the stocker ignores announcements
    s.world.Advance(0.5);
    ASSERT_TRUE(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.empty());

    // The periodic check looks at the scene again rather than leaving the shelf unworked.
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToTakeItems(); }, Stocker::kRestockCheckInterval));
    EXPECT_NEAR(s.world.time() - started, Stocker::kRestockCheckInterval, 0.05);
    EXPECT_EQ(st->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u);
    ASSERT_TRUE(s.RunUntil([&] { return pears->OccupiedSlots() == 2 && Idle(st); }, 20.0));
}

TEST(Stocker, WithoutATrashCanItWarnsAndGoesOnWithItsChecks) {
    Store s;
    s.MakeBed("AppleBed", s.apple, kBed);
    PlacingZone* shelf = s.MakeShelf("AppleShelf", s.apple, {0, 0, -20}, 2, 0, false);
    Stocker* st = s.MakeStocker({0, 0, 0});
    EXPECT_EQ(WarningsSaying("No trashcan!"), 1);
    EXPECT_TRUE(Idle(st));

    st->AddPlacingZoneToWork(shelf);
    ASSERT_TRUE(s.RunUntil([&] { return st->IsGoingToPlaceItems(); }, 15.0));
    s.StockByHand(shelf, s.apple, 1);
    ASSERT_TRUE(s.RunUntil([&] { return Idle(st); }, 15.0));
    EXPECT_EQ(WarningsSaying("No trashcan!"), 2) << "again after the trip with a leftover";
    EXPECT_EQ(Carried(st), 1);
    EXPECT_EQ(shelf->OccupiedSlots(), 2);
}

TEST(Stocker, OverlappingFieldsKeepTheSickleUntilTheLastIsLeft) {
    Store s;
    Stocker* st = s.MakeStocker({0, 0, 0});
    // Fields that never start: only their identity matters here.
    engine::GameObject* o = s.world.CreateObjectQuiet("Fields");
    Field* a = o->AddComponent<Field>();
    Field* b = o->AddComponent<Field>();

    st->EnteredField(a, true);
    st->EnteredField(b, true);
    st->EnteredField(a, false);
    EXPECT_EQ(st->FieldsEnteredCount(), 1u);
    EXPECT_TRUE(st->sickleObj->activeSelf());
    EXPECT_FLOAT_EQ(AgentSpeed(st), 2);

    st->EnteredField(b, false);
    EXPECT_EQ(st->FieldsEnteredCount(), 0u);
    EXPECT_FALSE(st->sickleObj->activeSelf());
    EXPECT_FLOAT_EQ(AgentSpeed(st), 6);
}
