/*
 * Follows a customer from drawing its task, through collecting items and heading for a register,
 * to leaving the store. The tests build a store, make a customer and run a frame so that it can
 * pick its task and join a queue. Items then arrive either from a stocked shelf while the world
 * runs, or through a direct IncreaseAmountOfCarriedItems call that skips the walking. Listeners on
 * the customer's events check the state at the moment of the announcement, because a check made
 * afterwards could not prove the order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CustomerRig.h"

using namespace customertest;

namespace {

std::string Text(const Customer* c) { return c->taskAmountTxt->Text(); }
std::string Icon(const Customer* c) { return c->taskImage->sprite; }
// Reads the label object's own active flag. A hidden label still keeps its text, so Text() stays
// usable when this returns false.
bool AmountShown(const Customer* c) { return c->taskAmountTxt->gameObject()->activeSelf(); }

// A store with one apple spot (queue of 2) in front of an apple shelf, and one register.
struct AppleStore : Store {
    GroceryPlace* spot;
    Register* reg;
    // The need is passed for both amounts, so tests can expect an exact number: AppleStore s(3)
    // gives a customer showing "0/3".
    explicit AppleStore(int need = 2, int worth = 5) {
        SetTask(appleTask, apple, need, need, worth);
        spot = MakeSpot("AppleSpot", appleItem, {0, 0, 6}, 2);
        reg = MakeRegister("Register", {8, 0, 0}, 3);
        // Lets the spot and the register start up before a test adds a customer; without a
        // registered spot there would be no task in use to draw.
        world.Frame(kFrame);
    }
    PlacingZone* Shelf() const { return spot->myPlacingZone.Get(); }
};

}  // namespace

TEST(Customer, DrawsItsTaskAtStartAndSizesItsCarrierToIt) {
    AppleStore s(3);
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    EXPECT_EQ(c->MyTask(), s.appleTask);
    EXPECT_EQ(c->GetMyItemType(), s.apple);
    EXPECT_EQ(c->TaskNeedAmount(), 3);
    EXPECT_EQ(Icon(c), "AppleIcon");
    EXPECT_EQ(Text(c), "0/3");
    EXPECT_EQ(c->GetAmountOfFreeCarryingSlots(), 3);  // not the capacity asset's 10
    EXPECT_EQ(c->myItemCarrier->FreeCarryingSlots(), 3);
    EXPECT_EQ(s.spot->CustomersInQueue().size(), 1u);
    EXPECT_EQ(c->GetMyTransform(), &c->transform());
    EXPECT_FALSE(c->IsTaskCompleted());
    EXPECT_FALSE(c->ShouldBeDestroyed());
}

TEST(Customer, CountsItsItemsAndOnTheLastOneHeadsForARegisterBeforeAnnouncingIt) {
    AppleStore s(3);
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    std::vector<std::string> seen;
    int completed = 0;
    c->OnTaskCompleted.Add([&] {
        // Counted before the assertion below, because a failing ASSERT_EQ only leaves this lambda
        // and the test body goes on.
        ++completed;
        // Already queued at the register when the announcement comes.
        ASSERT_EQ(s.reg->_customersInQueue.size(), 1u);
        EXPECT_EQ(s.reg->_customersInQueue[0].Get(), c);
        EXPECT_EQ(c->myWalkScript->targetToRotateTo(), s.reg->GetCustomerTriggerSpot());
        EXPECT_TRUE(c->IsTaskCompleted());
    });
    c->myItemCarrier->AmountOfCarryingItemsValueChanged.Add([&](int) { seen.push_back(Text(c)); });

    // The shelf has one item: the customer waits at the front with 1/3.
    s.Stock(s.Shelf(), s.appleItem, 1);
    ASSERT_TRUE(s.RunUntil([&] { return Text(c) == "1/3"; }, 10));
    s.world.Advance(1);
    EXPECT_EQ(Text(c), "1/3");
    EXPECT_FALSE(c->IsTaskCompleted());
    EXPECT_EQ(s.spot->CustomersInQueue()[0].Get(), c);

    // Two more make 1 + 2 = 3, exactly the need, so the last of them completes the task.
    s.Stock(s.Shelf(), s.appleItem, 2);
    ASSERT_TRUE(s.RunUntil([&] { return c->IsTaskCompleted(); }, 5));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Icon(c), "RegisterIcon");
    EXPECT_FALSE(AmountShown(c));
    // The text is still updated after the check, on the hidden label.
    EXPECT_EQ(Text(c), "3/3");
    // A further second shows that the announcement is not repeated and that the customer has left
    // the spot's queue.
    s.world.Advance(1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(s.spot->CustomersInQueue().empty());
}

TEST(Customer, ATaskOfOneIsCompletedByTheFirstItem) {
    AppleStore s(1);
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    EXPECT_EQ(Text(c), "0/1");
    EXPECT_TRUE(AmountShown(c));
    EXPECT_EQ(Icon(c), "AppleIcon");
    // Handed over the way a shelf does it: reserve, then the item.
    c->IncreaseAmountOfCarriedItems(1);
    // No frame runs between the call and these checks, so completion, the icon change and hiding
    // the amount all happen inside the call.
    EXPECT_TRUE(c->IsTaskCompleted());
    EXPECT_EQ(Icon(c), "RegisterIcon");
    EXPECT_FALSE(AmountShown(c));
    EXPECT_EQ(c->GetAmountOfFreeCarryingSlots(), 0);
}

TEST(Customer, WithoutARegisterWithRoomItWaitsOnTheRegistersList) {
    Store s;
    s.SetTask(s.appleTask, s.apple, 1, 1, 5);
    s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 6}, 1);
    s.world.Frame(kFrame);
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    // Filled in by the listener, so it proves that the customer was on the list by the time of the
    // announcement and not just some time later.
    bool waitingWhenAnnounced = false;
    c->OnTaskCompleted.Add([&] {
        waitingWhenAnnounced = s.registers->customersWaitingForRegister.size() == 1 &&
                               s.registers->customersWaitingForRegister[0].Get() == c;
    });
    c->IncreaseAmountOfCarriedItems(1);
    EXPECT_TRUE(waitingWhenAnnounced);
}

TEST(Customer, OwesItsNeedTimesTheTasksWorth) {
    AppleStore s(4, 5);
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    // 4 items at 5 each make 20. The sum comes from the need and not from what is carried, as the
    // customer holds nothing yet.
    EXPECT_EQ(c->AmountOfMoneyToGive(), 20);
}

TEST(Customer, LeavesOnlyOnceItsTaskIsDoneAndOnlyOnce) {
    AppleStore s(1);
    CustomerExit* exit = s.MakeExit({-10, 0, -10});
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    int exits = 0;
    c->OnExitTheStore.Add([&] { ++exits; });

    c->ExitTheStore();  // not done shopping: nothing happens
    EXPECT_FALSE(c->ShouldBeDestroyed());
    EXPECT_EQ(exits, 0);

    c->IncreaseAmountOfCarriedItems(1);
    ASSERT_TRUE(c->IsTaskCompleted());
    // Makes sure there is a target to clear, otherwise the null check after leaving would prove
    // nothing.
    ASSERT_NE(c->myWalkScript->targetToRotateTo(), nullptr);  // the register's customer spot
    c->ExitTheStore();
    EXPECT_TRUE(c->ShouldBeDestroyed());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(c->taskCanvas->activeSelf());
    EXPECT_EQ(c->myWalkScript->targetToRotateTo(), nullptr);
    ExpectNear(c->myWalkScript->navAgent()->destination(), exit->GetExitPos(), 0.3f);
    // A repeated call must not raise the event again, so the count stays at 1.
    c->ExitTheStore();
    EXPECT_EQ(exits, 1);
}

TEST(Customer, WithNoTaskInUseItTriesAgainInsteadOfShoppingForNothing) {
    Store s;
    Customer* c = s.MakeCustomer();
    s.world.Frame(kFrame);
    EXPECT_EQ(c->MyTask(), nullptr);
    EXPECT_EQ(c->GetMyItemType(), nullptr);
    EXPECT_FALSE(engine::Log::Get().Entries().empty());
    EXPECT_TRUE(s.finder->customerWaitingList.empty());

    GroceryPlace* spot = s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 6}, 1);
    // The retry has to come within this time. It finds the apple task, which the new spot has
    // brought into use, and the customer queues without being made anew.
    s.world.Advance(1.1);
    EXPECT_EQ(c->MyTask(), s.appleTask);
    EXPECT_EQ(Text(c), "0/2");
    EXPECT_EQ(spot->CustomersInQueue().size(), 1u);
}
