/*
 * Checks a PlacingZone from both sides: givers who stock it through contacts, and an assigned
 * customer who empties it. An item leaves the giver's stack at once, flies for about kPlace and is
 * counted only when it lands. A customer is watched by distance, waits kWait and then receives
 * items. Both sides change the same occupied count, next index and list of placed items, which
 * must stay in step, so the tests compare these with the characters' logs just around each
 * expected moment.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/content/TypeRegistry.h"

#include "StationTestUtil.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/SlotGrid.h"

using namespace stationtest;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::SlotGrid;

namespace {

using Calls = std::vector<std::string>;

// An apple shelf of 2 x 1 x 3 slots at (0, 0, 5); customers stand at its taker spot (0, 0, 4).
struct ShelfWorld : StationWorld {
    PlacingZone* shelf;
    // A count rather than a flag, so a test can tell one release of a customer from two.
    int available = 0;  // OnPlacingZoneAvailable raises

    explicit ShelfWorld(int restored = 0) {
        engine::GameObject* o = world.CreateObjectQuiet("Shelf");
        o->transform().SetPosition({0, 0, 5});
        shelf = o->AddComponent<PlacingZone>();
        shelf->acceptableItem = &appleItem;
        shelf->tweenSettingsValue = tuning;
        shelf->width = 2;
        shelf->height = 3;
        shelf->cellSize = 0.5f;
        shelf->heightSpacing = 0.1f;
        engine::GameObject* spot = world.CreateObjectQuiet("TakerSpot", o);
        spot->transform().SetLocalPosition({0, 0, -1});
        shelf->takerSpot = &spot->transform();
        // The count has to be in place before the shelf wakes, because the display is rebuilt from
        // it.
        if (restored != 0) Restore(restored);
        world.Wake(o);
        // Added after Wake but before the first frame, so a raise during Start would be counted.
        shelf->OnPlacingZoneAvailable.Add([this] { ++available; });
        world.Frame(kFrame);  // Start
    }
    // What the save does before the shelf wakes: write the member through its registration.
    void Restore(int occupied) {
        const engine::TypeInfo* info = engine::TypeRegistry::Get().Find("PlacingZone");
        engine::LoadContext ctx;
        ctx.world = &world;
        ASSERT_TRUE(info->FindField("OccupiedSlots").field->load(info->fromObject(shelf), engine::Json(occupied), ctx));
    }
    glm::vec3 Slot(int i) const { return SlotGrid::GetPlacingZoneValue(shelf->_placingZones, i).position; }
    TestCustomer* MakeCustomer(int wants, glm::vec3 at) {
        TestCustomer* c = MakeCarrying<TestCustomer>("Customer", wants, at);
        c->task = apple;
        return c;
    }
    std::vector<TestCharacter*> Listed() const {
        std::vector<TestCharacter*> out;
        for (const auto& r : shelf->_itemGiversInRange) out.push_back(dynamic_cast<TestCharacter*>(r.Get()));
        return out;
    }
    // Four views of the same stock that have to agree: with 2 occupied, 4 are free, the next index
    // is 2 and two items are held. The 6 is 2 x 1 x 3 slots.
    void ExpectCounts(int occupied) {
        EXPECT_EQ(shelf->OccupiedSlots(), occupied);
        EXPECT_EQ(shelf->FreeSlots(), 6 - occupied);
        EXPECT_EQ(shelf->_nextPlacingIndex, occupied);
        EXPECT_EQ(shelf->_placedItems.size(), static_cast<size_t>(occupied));
    }
};

}  // namespace

// The stack is searched from the top and other kinds are passed over. From apple, pear, apple the
// top apple goes first, then the bottom one, and the pear stays. Each step checks that the second
// apple does not leave before the first has landed.
TEST(PlacingZone, TakesItsKindTopFirstOneItemAfterAnother) {
    ShelfWorld s;
    TestCharacter* player = s.MakeCharacter("Player", 5);
    std::vector<Item*> items = s.Stack(player, {s.apple, s.pear, s.apple});
    s.shelf->TriggerEntered(&player->transform());
    EXPECT_EQ(Carried(player), (std::vector<Item*>{items[0], items[1]}));  // the top apple left at once

    s.Advance(kPlace - 2 * kFrame);
    EXPECT_EQ(s.shelf->OccupiedSlots(), 0);
    EXPECT_EQ(Carried(player).size(), 2u);  // the next waits for the first to land
    s.Advance(2 * kFrame);
    s.ExpectCounts(1);
    EXPECT_EQ(items[2]->gameObject()->parent(), s.shelf->gameObject());
    ExpectNear(items[2]->transform().position(), s.Slot(0));
    s.Advance(kFrame);
    EXPECT_EQ(Carried(player), (std::vector<Item*>{items[1]}));

    s.Advance(kPlace + kFrame);
    s.ExpectCounts(2);
    ExpectNear(items[0]->transform().position(), s.Slot(1));
    s.Advance(kFrame);
    EXPECT_EQ(player->calls, (Calls{"Reorder", "FinishedGiving"}));
    s.Advance(0.2);
    ExpectNear(items[1]->transform().localPosition(), {0, 1, 1});  // the pear closed up to the bottom slot
    EXPECT_TRUE(s.shelf->_isGiverInRange);                         // still served until it leaves
    EXPECT_EQ(s.shelf->_currentItemGiver.Get(), player);
}

// With 5 of 6 slots filled the shelf can take one of the three apples. A full shelf ends the
// giving just as running out of apples does, so the giver is finished while still holding two.
TEST(PlacingZone, AShelfWithOneFreeSlotTakesOneAndFinishesTheGiver) {
    ShelfWorld s(5);
    TestCharacter* player = s.MakeCharacter("Player", 5);
    s.Stack(player, {s.apple, s.apple, s.apple});
    s.shelf->TriggerEntered(&player->transform());
    s.Advance(kPlace + 2 * kFrame);
    s.ExpectCounts(6);
    EXPECT_EQ(player->calls, (Calls{"Reorder", "FinishedGiving"}));
    EXPECT_EQ(Carried(player).size(), 2u);
    EXPECT_EQ(player->Carrier()->AmountOfCarryingItems(), 2);
}

// A waiting giver that leaves is simply removed, with no calls made on it. The one being served
// stays current even after its last apple is placed, and only its exit hands the service on.
TEST(PlacingZone, GiversAreListedOnceAndServedInArrivalOrder) {
    ShelfWorld s;
    TestCharacter* player = s.MakeCharacter("Player", 5);
    TestCharacter* stocker = s.MakeCharacter("Stocker", 5);
    s.Stack(player, {s.apple, s.apple, s.apple});
    s.Stack(stocker, {s.apple});
    s.shelf->TriggerEntered(&player->transform());
    s.shelf->TriggerEntered(&stocker->transform());
    s.shelf->TriggerEntered(&stocker->transform());
    EXPECT_EQ(s.Listed(), (std::vector<TestCharacter*>{player, stocker}));
    s.shelf->TriggerExited(&stocker->transform());
    EXPECT_EQ(s.Listed(), (std::vector<TestCharacter*>{player}));
    EXPECT_TRUE(stocker->calls.empty());
    s.shelf->TriggerEntered(&stocker->transform());
    EXPECT_EQ(s.Listed(), (std::vector<TestCharacter*>{player, stocker}));

    // Time for three placements of kPlace, each with two spare frames for the landing and the next
    // start.
    s.Advance(3 * (kPlace + 2 * kFrame));
    EXPECT_EQ(s.shelf->OccupiedSlots(), 3);
    EXPECT_EQ(Carried(stocker).size(), 1u);  // waits while the player is served
    s.shelf->TriggerExited(&player->transform());
    EXPECT_EQ(player->Count("Reorder"), 2);  // once at its finish, once as it left
    EXPECT_EQ(s.shelf->_currentItemGiver.Get(), stocker);
    s.Advance(kPlace + 2 * kFrame);
    EXPECT_EQ(s.shelf->OccupiedSlots(), 4);
    EXPECT_TRUE(Carried(stocker).empty());
}

// A restored count outside 0 to 6 is brought to the nearest bound with one warning: 9 shows 6
// items and -2 shows none.
TEST(PlacingZone, RebuildsItsDisplayFromTheRestoredCount) {
    struct Case {
        int restored, shown;
        bool warns;
    };
    for (const Case c : {Case{4, 4, false}, Case{0, 0, false}, Case{9, 6, true}, Case{-2, 0, true}}) {
        SCOPED_TRACE("restored " + std::to_string(c.restored));
        ShelfWorld s(c.restored);
        s.ExpectCounts(c.shown);
        // Two of the cases expect exactly one warning, so the count has to begin afresh with each
        // ShelfWorld.
        EXPECT_EQ(WarningCount(), c.warns ? 1 : 0);
        for (int i = 0; i < c.shown; ++i) {
            Item* item = s.shelf->_placedItems[static_cast<size_t>(i)].Get();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->myItemType, s.apple);
            EXPECT_EQ(item->gameObject()->parent(), s.shelf->gameObject());
            ExpectNear(item->transform().position(), s.Slot(i));
        }
    }
}

// Service begins once the customer is within kReach, then kWait passes once, then items follow at
// one per frame. The customer wants 3 and the shelf holds 2, so it must stay assigned across the
// gap until a giver brings the third.
TEST(PlacingZone, AnArrivedCustomerGetsOneItemPerFrameAndWaitsForMore) {
    ShelfWorld s(2);
    TestCustomer* customer = s.MakeCustomer(3, {0, 0, 0});
    s.shelf->AssignTakerThatWillCome(customer);
    s.Advance(1);
    EXPECT_FALSE(s.shelf->_isTakerInRange);
    // Measured from z = 0 to the taker spot at z = 4, not to the shelf itself at z = 5.
    EXPECT_NEAR(s.shelf->_takerDistanceToZone, 4.0f, 1e-4f);

    customer->transform().SetPosition({0, 0, 4 - kReach});  // exactly at the taking distance
    s.Advance(kFrame);
    EXPECT_TRUE(s.shelf->_isTakerInRange);
    s.Advance(kWait - kFrame);
    EXPECT_EQ(customer->received, 0);
    s.Advance(2 * kFrame);
    EXPECT_EQ(customer->received, 1);
    s.Advance(kFrame);
    EXPECT_EQ(customer->received, 2);
    s.ExpectCounts(0);

    // The empty shelf keeps it waiting; the next item placed goes straight to it.
    s.Advance(1);
    EXPECT_EQ(customer->received, 2);
    EXPECT_EQ(s.available, 0);
    TestCharacter* player = s.MakeCharacter("Player", 5);
    s.Stack(player, {s.apple});
    s.shelf->TriggerEntered(&player->transform());
    s.Advance(kPlace + 2 * kFrame);
    EXPECT_EQ(customer->received, 3);
    EXPECT_EQ(s.available, 1);
    EXPECT_EQ(s.shelf->_assignedTaker.Get(), nullptr);
    EXPECT_FALSE(s.shelf->_isTakerInRange);
    // The third item was placed and handed on within the same stretch of time, so the stock is
    // back at zero.
    s.ExpectCounts(0);
    s.Advance(1);
    EXPECT_EQ(s.available, 1);
}

// A second assignment doubles the pace instead of replacing the first: 2 items in the first
// serving frame and 4 a frame later, leaving 2 of 6. The release must still happen once, since a
// second raise would announce the same free place twice.
TEST(PlacingZone, ACustomerAssignedTwiceIsServedTwiceAsFastAndReleasedOnce) {
    ShelfWorld s(6);
    TestCustomer* customer = s.MakeCustomer(4, {0, 0, 0});
    s.shelf->AssignTakerThatWillCome(customer);
    s.Advance(0.5);
    s.shelf->AssignTakerThatWillCome(customer);  // its queue changed on the way
    customer->transform().SetPosition({0, 0, 4});
    s.Advance(kWait + 2 * kFrame);
    EXPECT_EQ(customer->received, 2);
    s.Advance(kFrame);
    EXPECT_EQ(customer->received, 4);
    EXPECT_EQ(s.available, 1);
    s.Advance(1);
    EXPECT_EQ(customer->received, 4);
    EXPECT_EQ(s.available, 1);
    s.ExpectCounts(2);
}

// Wanting 0 means the customer is full from the start. The shelf still has to let it go and
// announce itself, or the place would stay taken with nobody to serve.
TEST(PlacingZone, ACustomerWithoutRoomIsReleasedWithoutTakingAnything) {
    ShelfWorld s(3);
    TestCustomer* customer = s.MakeCustomer(0, {0, 0, 4});
    s.shelf->AssignTakerThatWillCome(customer);
    s.Advance(kWait + 3 * kFrame);
    EXPECT_EQ(customer->received, 0);
    EXPECT_EQ(s.available, 1);
    EXPECT_EQ(s.shelf->_assignedTaker.Get(), nullptr);
    s.ExpectCounts(3);
}

// OccupiedSlots still counts 5 during the flight, so that number alone would show a free slot. The
// item in the air has to be reckoned with too, or the stocker would send a seventh item to a shelf
// of six.
TEST(PlacingZone, OnlyOneItemFliesAtATimeWhateverTheGiversDo) {
    ShelfWorld s(5);
    TestCharacter* player = s.MakeCharacter("Player", 5);
    TestCharacter* stocker = s.MakeCharacter("Stocker", 5);
    s.Stack(player, {s.apple});
    s.Stack(stocker, {s.apple, s.apple});
    s.shelf->TriggerEntered(&player->transform());
    s.shelf->TriggerEntered(&stocker->transform());
    // The player walks off with its item in the air: the stocker is next, but the last
    // free slot is already spoken for.
    s.shelf->TriggerExited(&player->transform());
    EXPECT_EQ(s.shelf->_currentItemGiver.Get(), stocker);
    EXPECT_EQ(Carried(stocker).size(), 2u);
    s.Advance(kPlace + 2 * kFrame);
    s.ExpectCounts(6);
    EXPECT_EQ(Carried(stocker).size(), 2u);
    // The stocker is finished for lack of room, with both apples still in its hands.
    EXPECT_EQ(stocker->calls, (Calls{"Reorder", "FinishedGiving"}));
}

// The item takes off while two are stored, which makes slot 2 the next free one. The customer then
// takes the item on slot 1, so the landing has to use slot 1; keeping to slot 2 would leave a gap
// and put the next index out of step.
TEST(PlacingZone, AnItemLandsOnTheTopLeftByACustomerDuringItsFlight) {
    ShelfWorld s(2);
    // The shelf was given this same tuning when it was built, so the change reaches it. Without a
    // wait the customer takes its item while the other is still flying.
    s.tuning->customerWaitTimeBeforeTake = 0;
    TestCharacter* player = s.MakeCharacter("Player", 5);
    std::vector<Item*> items = s.Stack(player, {s.apple});
    s.shelf->TriggerEntered(&player->transform());
    TestCustomer* customer = s.MakeCustomer(1, {0, 0, 4});
    s.shelf->AssignTakerThatWillCome(customer);
    s.Advance(3 * kFrame);
    EXPECT_EQ(customer->received, 1);
    s.ExpectCounts(1);
    s.Advance(kPlace);
    s.ExpectCounts(2);
    EXPECT_EQ(s.shelf->_placedItems[1].Get(), items[0]);
    ExpectNear(items[0]->transform().position(), s.Slot(1));
}
