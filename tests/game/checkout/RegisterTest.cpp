// The register: its queue of paying customers, their bubbles, and the customer spot that
// follows whoever can work the register.
#include <gtest/gtest.h>

#include "CheckoutRig.h"

using namespace checkout_test;

namespace {

glm::vec3 DestinationOf(Customer* c) { return c->myWalkScript->navAgent()->destination(); }

void ExpectSameGround(const glm::vec3& a, const glm::vec3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 0.05f) << what;
    EXPECT_NEAR(a.z, b.z, 0.05f) << what;
}

bool BubbleShown(Customer* c) { return c->taskCanvas->activeSelf(); }

}  // namespace

TEST(Register, QueueHoldsItsPositionsWalksEachCustomerToItsRankAndShowsOnlyTheFrontBubble) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {6, 0, 2}, 4, 2, 2, 3, 90);  // turned: positions run along -x
    s.BindDone(c);
    s.world.Frame(kFrame);

    std::vector<Customer*> customers;
    for (int i = 0; i < 5; ++i) customers.push_back(s.MakeCustomer({-4.0f + 2.0f * static_cast<float>(i), 0, -15}));
    for (Customer* customer : customers) Store::CompleteTask(customer);

    // Four positions: the fifth customer waits with the manager.
    ASSERT_EQ(c.Queue(), std::vector<Customer*>(customers.begin(), customers.begin() + 4));
    EXPECT_FALSE(c.reg->HasEmptyQueueSpot());
    ASSERT_EQ(s.registers->customersWaitingForRegister.size(), 1u);
    EXPECT_EQ(s.registers->customersWaitingForRegister[0].Get(), customers[4]);
    for (int i = 0; i < 4; ++i) {
        ExpectSameGround(DestinationOf(customers[static_cast<size_t>(i)]), c.QueuePosition(i),
                         "rank " + std::to_string(i));
        EXPECT_EQ(BubbleShown(customers[static_cast<size_t>(i)]), i == 0) << "rank " << i;
    }
    EXPECT_NEAR(c.QueuePosition(1).x, 6 - 2.5f, 1e-4f);  // local -z of a register turned by 90 degrees

    // The front customer is done: everyone moves up and the new front shows its bubble.
    c.reg->RemoveFirstCustomer();
    c.reg->UpdateWaitingQueue();
    ASSERT_EQ(c.Queue(), std::vector<Customer*>(customers.begin() + 1, customers.begin() + 4));
    for (int i = 0; i < 3; ++i) {
        ExpectSameGround(DestinationOf(customers[static_cast<size_t>(i + 1)]), c.QueuePosition(i),
                         "moved up to " + std::to_string(i));
        EXPECT_EQ(BubbleShown(customers[static_cast<size_t>(i + 1)]), i == 0);
    }

    // The manager's next check brings the waiting customer to the free last position.
    ASSERT_TRUE(s.RunUntil([&] { return c.Queue().size() == 4; }, 1.1));
    EXPECT_EQ(c.Queue()[3], customers[4]);
    ExpectSameGround(DestinationOf(customers[4]), c.QueuePosition(3), "placed from the waiting list");
    EXPECT_FALSE(BubbleShown(customers[4]));

    // An empty queue has nothing to drop.
    Checkout empty = s.MakeCheckout("Empty", {-10, 0, 10}, 2);
    s.world.Frame(kFrame);
    empty.reg->RemoveFirstCustomer();
    EXPECT_TRUE(empty.Queue().empty());
    EXPECT_TRUE(empty.reg->HasEmptyQueueSpot());
}

TEST(Register, CustomerSpotFollowsWhoeverCanWorkTheRegister) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 2);
    s.world.Frame(kFrame);
    engine::GameObject* stranger = s.world.CreateObject("Stranger");  // no cashier role
    engine::GameObject* worker = s.world.CreateObjectQuiet("Worker");
    worker->AddComponent<Cashier>();  // asleep: it never asks the manager for a register

    auto shown = [&] { return c.customerSpot->activeSelf(); };
    EXPECT_FALSE(shown()) << "hidden at start even when the scene left it on";

    struct Step {
        const char* what;
        engine::GameObject* who;
        bool enter;
        bool expectShown;
    };
    const Step unassigned[] = {
        {"player steps on", s.player->gameObject(), true, true},
        {"stranger leaves", stranger, false, true},
        {"player steps off", s.player->gameObject(), false, false},
        {"stranger steps on", stranger, true, false},
        {"player steps on again", s.player->gameObject(), true, true},
        {"player steps off again", s.player->gameObject(), false, false},
    };
    for (const Step& step : unassigned) {
        if (step.enter)
            c.reg->TriggerEnterCashier(&step.who->transform());
        else
            c.reg->TriggerExitCashier(&step.who->transform());
        EXPECT_EQ(shown(), step.expectShown) << step.what;
    }

    // Once a worker is assigned the spot stays on after its first arrival, whoever leaves.
    c.reg->SetIsBeingWorkedByCashier(true);
    EXPECT_FALSE(shown()) << "assignment alone does not show it";
    const Step assigned[] = {
        {"worker arrives", worker, true, true},
        {"player steps on", s.player->gameObject(), true, true},
        {"player steps off", s.player->gameObject(), false, true},
        {"worker leaves", worker, false, true},
    };
    for (const Step& step : assigned) {
        if (step.enter)
            c.reg->TriggerEnterCashier(&step.who->transform());
        else
            c.reg->TriggerExitCashier(&step.who->transform());
        EXPECT_EQ(shown(), step.expectShown) << step.what;
    }
}

TEST(Register, ShowingTheSpotAroundTheWaitingFrontCustomerCountsAsItsArrival) {
    Store s;
    Checkout c = s.MakeCheckout("Register", {0, 0, 0}, 4);
    int done = 0;
    s.BindDone(c, &done);
    Customer* customer = s.MakeCustomer({2, 0, -8});
    Store::CompleteTask(customer);

    // It walks into the hidden spot and waits there: nobody mans the register.
    ASSERT_TRUE(s.RunUntil([&] { return customer->myWalkScript->navAgent()->isStopped(); }, 6));
    s.Run(2);
    EXPECT_FALSE(c.pile->isCustomerInRange);
    EXPECT_EQ(s.stats().Get("moneyPaidByCustomers"), 0);

    // The player steps on the cashier spot: the spot comes on around the customer, which
    // the trigger reports as the customer entering, and the payment starts.
    s.PutPlayerAt(c.cashierSpot->transform().position());
    ASSERT_TRUE(s.RunUntil([&] { return c.customerSpot->activeSelf(); }, 0.1));
    ASSERT_TRUE(s.RunUntil([&] { return c.pile->isCustomerInRange; }, 0.1));
    const double accepted = s.world.time();
    ASSERT_TRUE(s.RunUntil([&] { return s.stats().Get("moneyPaidByCustomers") == 12; }, 1));
    EXPECT_NEAR(s.world.time() - accepted, kPayDelay, 1e-6);
    EXPECT_TRUE(customer->ShouldBeDestroyed());
    EXPECT_TRUE(c.Queue().empty());
    EXPECT_EQ(done, 1);

    // The player steps off: an unassigned register hides its spot again.
    s.PutPlayerAt({20, 0, 20});
    EXPECT_TRUE(s.RunUntil([&] { return !c.customerSpot->activeSelf(); }, 0.1));
}
