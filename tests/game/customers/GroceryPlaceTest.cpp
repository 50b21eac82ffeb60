/*
 * Checks the queue in front of a spot: who stands where, who the shelf serves, and what happens
 * when the front customer is done. Stocking the shelf sets things going: the assigned taker
 * receives its items, leaves the queue, the others move up and one free place is announced. The
 * spotFreeRaises list in the store records these announcements by spot name, so the tests can
 * count them.
 */
#include <gtest/gtest.h>

#include "CustomerRig.h"

using namespace customertest;

namespace {

bool BubbleShown(const Customer* c) { return c->taskCanvas->activeSelf(); }

// The queue positions are stored relative to the spot, so they are converted to world space before
// being compared with a customer's position. The index is not checked and must be below the spot's
// number of queue places.
glm::vec3 QueuePlace(const GroceryPlace* spot, int i) {
    return spot->transform().TransformPoint(spot->registerQueuePositions[static_cast<size_t>(i)]);
}

// Relies on the walk stopping its agent on arrival. A customer that was never sent anywhere also
// counts as arrived, so this says something only once it has been given a place.
bool Arrived(const Customer* c) { return c->myWalkScript->navAgent()->isStopped(); }

}  // namespace

TEST(GroceryPlace, WhenTheFrontIsServedEverybodyMovesUpAndOneFreePlaceIsAnnounced) {
    Store s;
    GroceryPlace* spot = s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 6}, 3);
    s.MakeRegister("Register", {8, 0, 0}, 4);
    s.world.Frame(kFrame);
    ASSERT_EQ(spot->GetMaxAmountOfQueuePositions(), 3);

    // Places go by order of joining and not by distance: B starts closest to the spot and still
    // comes second.
    Customer* a = s.MakeCustomer({-3, 0, -6});
    Customer* b = s.MakeCustomer({0, 0, -6});
    Customer* c = s.MakeCustomer({3, 0, -6});
    s.world.Frame(kFrame);
    ASSERT_EQ(spot->CustomersInQueue().size(), 3u);
    EXPECT_EQ(spot->CustomersInQueue()[0].Get(), a);
    EXPECT_EQ(spot->CustomersInQueue()[1].Get(), b);
    EXPECT_EQ(spot->CustomersInQueue()[2].Get(), c);
    EXPECT_FALSE(spot->HasEmptyQueueSpot());
    // Only the front customer shows its bubble, and it is the one the shelf waits for.
    EXPECT_TRUE(BubbleShown(a));
    EXPECT_FALSE(BubbleShown(b));
    EXPECT_FALSE(BubbleShown(c));
    EXPECT_EQ(spot->myPlacingZone->_assignedTaker.Get(), a);

    ASSERT_TRUE(s.RunUntil([&] { return Arrived(a) && Arrived(b) && Arrived(c); }, 10));
    ExpectNear(a->transform().position(), QueuePlace(spot, 0), 0.5f);
    ExpectNear(b->transform().position(), QueuePlace(spot, 1), 0.5f);
    ExpectNear(c->transform().position(), QueuePlace(spot, 2), 0.5f);
    EXPECT_TRUE(s.spotFreeRaises.empty());

    // A needs two; once the shelf has handed them over it lets A go.
    s.Stock(spot->myPlacingZone.Get(), s.appleItem, 2);
    ASSERT_TRUE(s.RunUntil([&] { return spot->CustomersInQueue().size() == 2; }, 5));
    EXPECT_TRUE(a->IsTaskCompleted());
    EXPECT_EQ(spot->CustomersInQueue()[0].Get(), b);
    EXPECT_EQ(spot->CustomersInQueue()[1].Get(), c);
    // One customer left, so there is one announcement, even though two others moved up a place.
    EXPECT_EQ(s.spotFreeRaises, (std::vector<std::string>{"AppleSpot"}));
    EXPECT_TRUE(BubbleShown(b));
    EXPECT_FALSE(BubbleShown(c));
    EXPECT_EQ(spot->myPlacingZone->_assignedTaker.Get(), b);
    EXPECT_TRUE(spot->HasEmptyQueueSpot());

    ASSERT_TRUE(s.RunUntil([&] { return Arrived(b) && Arrived(c); }, 10));
    ExpectNear(b->transform().position(), QueuePlace(spot, 0), 0.5f);
    ExpectNear(c->transform().position(), QueuePlace(spot, 1), 0.5f);
    EXPECT_EQ(s.spotFreeRaises.size(), 1u);
}

TEST(GroceryPlace, TheFrontCustomerIsAssignedAgainWhenSomebodyJoinsBehindIt) {
    Store s;
    // A need of four spreads the handover over two frames, so the carried amount can be checked in
    // between: 2, then 4.
    s.SetTask(s.appleTask, s.apple, 4, 4, 5);
    GroceryPlace* spot = s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 6}, 2);
    s.world.Frame(kFrame);
    PlacingZone* shelf = spot->myPlacingZone.Get();
    s.Stock(shelf, s.appleItem, 4);

    Customer* a = s.MakeCustomer({0, 0, -4});
    s.world.Frame(kFrame);
    s.world.Advance(0.2);  // A is on its way when B joins
    ASSERT_FALSE(Arrived(a));
    Customer* b = s.MakeCustomer({2, 0, -4});
    s.world.Frame(kFrame);
    ASSERT_EQ(spot->CustomersInQueue().size(), 2u);
    EXPECT_EQ(shelf->_assignedTaker.Get(), a);

    // Assigned twice, A is served by two routines at once: two items per frame.
    ItemCarrier* carrier = a->myItemCarrier.Get();
    ASSERT_TRUE(s.RunUntil([&] { return carrier->AmountOfCarryingItems() > 0; }, 10));
    // The wait ends on the first frame that hands anything over, so this is the amount of a single
    // frame; one routine alone would give 1.
    EXPECT_EQ(carrier->AmountOfCarryingItems(), 2);
    s.world.Frame(kFrame);
    EXPECT_EQ(carrier->AmountOfCarryingItems(), 4);
    EXPECT_TRUE(a->IsTaskCompleted());
    // Although two routines served A, its place is announced as free only once.
    EXPECT_EQ(s.spotFreeRaises.size(), 1u);
    EXPECT_EQ(spot->CustomersInQueue()[0].Get(), b);
}

TEST(GroceryPlace, RemovingFromAnEmptyQueueDoesNothing) {
    Store s;
    GroceryPlace* spot = s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 6}, 1);
    s.world.Frame(kFrame);
    // Neither call needs a check for customers beforehand: on an empty queue both leave it empty
    // and its one place free.
    spot->RemoveFirstCustomer();
    spot->UpdateWaitingQueue();
    EXPECT_TRUE(spot->CustomersInQueue().empty());
    EXPECT_TRUE(spot->HasEmptyQueueSpot());
}
