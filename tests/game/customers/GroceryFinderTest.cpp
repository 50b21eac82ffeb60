/*
 * Checks how customers are matched to spots and how tasks come into use. The finder puts a
 * newcomer into the first spot of its kind that has room, and otherwise on a waiting list where it
 * roams. Each GroceryPlaceAvailable call then gives one waiter a try, so the order of
 * customerWaitingList decides who is served next. The task giver takes up tasks as spots register,
 * which happens in a frame after MakeSpot, so the tests run one before relying on a new spot.
 */
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "CustomerRig.h"

using namespace customertest;

namespace {

// Turns the list's handles into plain pointers, in list order, so that one comparison covers both
// who is waiting and in which order.
std::vector<Customer*> Waiting(const CustomerGroceryFinder* finder) {
    std::vector<Customer*> out;
    for (const auto& c : finder->customerWaitingList) out.push_back(c.Get());
    return out;
}

std::vector<Customer*> Queue(const GroceryPlace* spot) {
    std::vector<Customer*> out;
    for (const auto& c : spot->CustomersInQueue()) out.push_back(c.Get());
    return out;
}

// Tells whether roaming is switched on, not whether the customer is walking: one standing in its
// pause between walks counts as well.
bool Roaming(const Customer* c) { return c->myWalkScript->ShouldWanderAround(); }

}  // namespace

TEST(CustomerGroceryFinder, SpotsOfAKindFillFirstFitInRegistrationOrder) {
    Store s;
    GroceryPlace* first = s.MakeSpot("AppleSpot1", s.appleItem, {-4, 0, 8}, 3);
    GroceryPlace* second = s.MakeSpot("AppleSpot2", s.appleItem, {4, 0, 8}, 3);
    s.world.Frame(kFrame);
    ASSERT_EQ(s.finder->availableGroceryPlacesList.size(), 2u);
    EXPECT_EQ(s.finder->availableGroceryPlacesList[0].groceryPlace.Get(), first);
    EXPECT_EQ(s.finder->availableGroceryPlacesList[0].itemType, s.apple);
    // The maximum is the sum of the queue places of both spots, 3 + 3 = 6.
    EXPECT_EQ(s.maxInStore->Value, 6);

    std::vector<Customer*> made;
    for (int i = 0; i < 7; ++i) {
        made.push_back(s.MakeCustomer({-6.0f + 2.0f * static_cast<float>(i), 0, -8}));
        s.world.Frame(kFrame);
        // The second spot gets nobody until the first is full. At i = 3 the sizes are min(4, 3) =
        // 3 and clamp(1, 0, 3) = 1; at i = 6 both are 3, so the seventh customer has to wait.
        EXPECT_EQ(first->CustomersInQueue().size(), static_cast<size_t>(std::min(i + 1, 3)));
        EXPECT_EQ(second->CustomersInQueue().size(), static_cast<size_t>(std::clamp(i - 2, 0, 3)));
    }
    EXPECT_EQ(Queue(first), (std::vector<Customer*>{made[0], made[1], made[2]}));
    EXPECT_EQ(Queue(second), (std::vector<Customer*>{made[3], made[4], made[5]}));
    EXPECT_EQ(Waiting(s.finder), (std::vector<Customer*>{made[6]}));
    EXPECT_TRUE(Roaming(made[6]));
    EXPECT_FALSE(Roaming(made[0]));
    EXPECT_FALSE(Roaming(made[5]));
    // Never sent anywhere, the waiter counts as arrived and sets off after its pause.
    engine::NavMeshAgent* agent = made[6]->myWalkScript->navAgent();
    EXPECT_TRUE(agent->isStopped());
    EXPECT_TRUE(s.RunUntil([&] { return !agent->isStopped(); }, 2.1));
}

TEST(CustomerGroceryFinder, AServedSpotsEventMovesTheOldestServableWaiterToTheBackIfItsSpotsAreFull) {
    Store s;
    GroceryPlace* appleSpot = s.MakeSpot("AppleSpot", s.appleItem, {-4, 0, 8}, 1);
    GroceryPlace* pearSpot = s.MakeSpot("PearSpot", s.pearItem, {4, 0, 8}, 1);
    s.MakeRegister("Register", {10, 0, 0}, 4);
    s.world.Frame(kFrame);
    // The tasks are fixed by hand because a random draw would leave open which spot each customer
    // competes for. Each of these two fills the only place of its spot, so the next two must wait.
    Customer* firstApple = s.MakeCustomerWanting(s.appleTask, {-4, 0, -2});
    Customer* firstPear = s.MakeCustomerWanting(s.pearTask, {4, 0, -2});
    ASSERT_EQ(Queue(appleSpot), std::vector<Customer*>{firstApple});
    ASSERT_EQ(Queue(pearSpot), std::vector<Customer*>{firstPear});

    Customer* a = s.MakeCustomerWanting(s.appleTask, {-2, 0, -6});
    Customer* b = s.MakeCustomerWanting(s.pearTask, {2, 0, -6});
    ASSERT_EQ(Waiting(s.finder), (std::vector<Customer*>{a, b}));

    // The pear spot serves its customer and reports a free place.
    s.Stock(pearSpot->myPlacingZone.Get(), s.pearItem, 2);
    ASSERT_TRUE(s.RunUntil([&] { return !s.spotFreeRaises.empty(); }, 10));
    EXPECT_EQ(s.spotFreeRaises, std::vector<std::string>{"PearSpot"});
    // A was tried first, found its spot full and went to the back; B was not served.
    EXPECT_EQ(Waiting(s.finder), (std::vector<Customer*>{b, a}));
    // The call carries no word of which spot became free, so the finder goes by the waiting list.
    // It spent this try on A, and the pear place stays empty until the next call although B wants
    // it.
    EXPECT_TRUE(Queue(pearSpot).empty());
    EXPECT_EQ(Queue(appleSpot), std::vector<Customer*>{firstApple});
    EXPECT_TRUE(Roaming(a));
    EXPECT_TRUE(Roaming(b));

    // The next free place serves B, now the oldest.
    s.finder->GroceryPlaceAvailable();
    EXPECT_EQ(Waiting(s.finder), std::vector<Customer*>{a});
    EXPECT_EQ(Queue(pearSpot), std::vector<Customer*>{b});
    EXPECT_FALSE(Roaming(b));
}

TEST(CustomerGroceryFinder, WaitersOfAnUnsoldKindKeepTheirPlaceUntilASpotSellsItAndOneFrees) {
    Store s;
    GroceryPlace* appleSpot = s.MakeSpot("AppleSpot", s.appleItem, {-4, 0, 8}, 1);
    s.world.Frame(kFrame);
    // Made first, so it is the oldest waiter. That makes it visible below that it is passed over
    // without losing its place.
    Customer* pearFan = s.MakeCustomerWanting(s.pearTask, {2, 0, -6});  // nobody sells pears yet
    Customer* blocker = s.MakeCustomerWanting(s.appleTask, {-4, 0, -2});
    Customer* apple = s.MakeCustomerWanting(s.appleTask, {-2, 0, -6});
    ASSERT_EQ(Queue(appleSpot), std::vector<Customer*>{blocker});
    ASSERT_EQ(Waiting(s.finder), (std::vector<Customer*>{pearFan, apple}));

    // Unsold kinds are skipped: the apple customer behind is the one tried.
    appleSpot->RemoveFirstCustomer();
    s.finder->GroceryPlaceAvailable();
    // The pear customer stays on the list untouched. Only a waiter whose kind is sold but whose
    // spots are full is sent to the back.
    EXPECT_EQ(Waiting(s.finder), std::vector<Customer*>{pearFan});
    EXPECT_EQ(Queue(appleSpot), std::vector<Customer*>{apple});

    // A pear spot registering raises the maximum but moves nobody by itself.
    const int before = s.maxInStore->Value;
    GroceryPlace* pearSpot = s.MakeSpot("PearSpot", s.pearItem, {4, 0, 8}, 2);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.maxInStore->Value, before + 2);
    EXPECT_EQ(Waiting(s.finder), std::vector<Customer*>{pearFan});
    EXPECT_TRUE(Queue(pearSpot).empty());
    // Registering a spot does not set off a search, so the waiter joins the new queue only through
    // this call.
    s.finder->GroceryPlaceAvailable();
    EXPECT_TRUE(Waiting(s.finder).empty());
    EXPECT_EQ(Queue(pearSpot), std::vector<Customer*>{pearFan});
}

TEST(CustomerGroceryFinder, ASpotWithoutQueuePlacesNeverTakesAnybodyNorRaisesTheMaximum) {
    Store s;
    GroceryPlace* spot = s.MakeSpot("AppleSpot", s.appleItem, {0, 0, 8}, 0);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.maxInStore->Value, 0);
    EXPECT_FALSE(spot->HasEmptyQueueSpot());
    // The kind is sold, but 0 of 0 places means no room, so the customer ends up on the waiting
    // list like one facing a full queue.
    Customer* c = s.MakeCustomerWanting(s.appleTask);
    EXPECT_TRUE(spot->CustomersInQueue().empty());
    EXPECT_EQ(Waiting(s.finder), std::vector<Customer*>{c});
}

TEST(CustomerTaskGiver, BringsTheFirstPossibleTaskOfEachSoldKindIntoUseOnce) {
    Store s;
    CustomerTask* secondApple = s.world.assets().Create<CustomerTask>("AppleTask2");
    s.SetTask(secondApple, s.apple, 5, 5, 9);
    ItemType* corn = s.world.assets().Create<ItemType>("Corn");
    ItemTemplate cornItem("CornItem", corn);
    // The order matters: both apple tasks match an apple spot, and the one listed first,
    // secondApple, is taken while appleTask stays out of use.
    s.giver->possibleTasks = {secondApple, s.pearTask, s.appleTask};

    s.MakeSpot("AppleSpot1", s.appleItem, {-6, 0, 8}, 1);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.giver->GetTasksInUse(), std::vector<CustomerTask*>{secondApple});
    // A second spot of a kind already covered must not add its task again, which would also make
    // that task more likely to be drawn.
    s.MakeSpot("AppleSpot2", s.appleItem, {-2, 0, 8}, 1);
    s.MakeSpot("PearSpot", s.pearItem, {2, 0, 8}, 1);
    s.MakeSpot("CornSpot", cornItem, {6, 0, 8}, 1);  // no task sells corn: nothing added
    s.world.Frame(kFrame);
    EXPECT_EQ(s.giver->GetTasksInUse(), (std::vector<CustomerTask*>{secondApple, s.pearTask}));
    // Compares addresses: the getter hands out the list itself and not a copy, so callers see
    // later additions.
    EXPECT_EQ(&s.giver->GetTasksInUse(), &s.giver->tasksInUse);
}

TEST(CustomerTaskGiver, DrawsUniformlyFromTheTasksInUseAndNothingWhenThereAreNone) {
    Store s;
    EXPECT_EQ(s.giver->GetRandomCustomerTask(), nullptr);
    // Set directly, so the draw is tested without any spots.
    s.giver->tasksInUse = {s.appleTask, s.pearTask};
    std::map<CustomerTask*, int> drawn;
    for (int i = 0; i < 400; ++i) ++drawn[s.giver->GetRandomCustomerTask()];
    // Must come before the lookups below, since operator[] adds missing keys. Exactly two keys
    // also means that no draw returned null.
    EXPECT_EQ(drawn.size(), 2u);
    // About 200 of 400 draws are expected for each task, with a standard deviation of 10, so 150
    // is five deviations below and chance hardly ever fails the test.
    EXPECT_GT(drawn[s.appleTask], 150);
    EXPECT_GT(drawn[s.pearTask], 150);
}
