// The registers manager: completed customers to the first register with room, the waiting
// list served once a second, and cashier workers to the registers nobody works.
#include <gtest/gtest.h>

#include <map>

#include "CheckoutRig.h"

using namespace checkout_test;

namespace {

/// Which register queue (by index into `checkouts`) holds the customer, or -1.
int RegisterOf(const std::vector<Checkout*>& checkouts, Customer* customer) {
    for (size_t i = 0; i < checkouts.size(); ++i) {
        const auto queue = checkouts[i]->Queue();
        if (std::find(queue.begin(), queue.end(), customer) != queue.end()) return static_cast<int>(i);
    }
    return -1;
}

void DropFront(Checkout& c) {
    c.reg->RemoveFirstCustomer();
    c.reg->UpdateWaitingQueue();
}

}  // namespace

TEST(RegistersManager, ACompletedCustomerJoinsTheFirstRegisterWithRoomAndTurnsToItsCustomerSpot) {
    Store s;
    Checkout r1 = s.MakeCheckout("R1", {-6, 0, 0}, 1);
    Checkout r2 = s.MakeCheckout("R2", {6, 0, 0}, 2, 2, 2, 3, 90);
    s.world.Frame(kFrame);
    ASSERT_EQ(s.registers->registers.size(), 2u);
    EXPECT_EQ(s.registers->registers[0].Get(), r1.reg) << "in announcement order";

    Customer* a = s.MakeCustomer({-2, 0, -12});
    Customer* b = s.MakeCustomer({2, 0, -12});
    Store::CompleteTask(a);
    Store::CompleteTask(b);
    EXPECT_EQ(r1.Queue(), std::vector<Customer*>{a});
    EXPECT_EQ(r2.Queue(), std::vector<Customer*>{b}) << "R1 is full";
    EXPECT_EQ(b->myWalkScript->targetToRotateTo(), &r2.customerSpot->transform());

    // On arrival it takes the facing the customer spot gives (a register turned by 90 degrees).
    ASSERT_TRUE(s.RunUntil(
        [&] { return b->myWalkScript->navAgent()->isStopped() && !b->myWalkScript->targetToRotateTo(); }, 8));
    const glm::vec3 f = b->transform().forward();
    EXPECT_NEAR(f.x, -1, 1e-3f);
    EXPECT_NEAR(f.z, 0, 1e-3f);
}

TEST(RegistersManager, WaitingCustomersArePlacedOnePerSecondOldestFirstWithoutATurn) {
    Store s;
    Checkout r1 = s.MakeCheckout("R1", {-6, 0, 0}, 1);
    Checkout r2 = s.MakeCheckout("R2", {6, 0, 0}, 1);
    std::vector<Checkout*> checkouts{&r1, &r2};
    s.world.Frame(kFrame);
    std::vector<Customer*> cs;
    for (int i = 0; i < 5; ++i) cs.push_back(s.MakeCustomer({-4.0f + 2.0f * static_cast<float>(i), 0, -14}));
    Store::CompleteTask(cs[0]);
    Store::CompleteTask(cs[1]);
    const double firstCheck = s.world.time();
    for (size_t i = 2; i < 5; ++i) Store::CompleteTask(cs[i]);
    ASSERT_EQ(s.registers->customersWaitingForRegister.size(), 3u);
    EXPECT_TRUE(s.registers->CheckingForRegisters());

    // Both registers free a place between two checks.
    s.Run(2.5);
    EXPECT_EQ(s.registers->customersWaitingForRegister.size(), 3u);
    DropFront(r1);
    DropFront(r2);

    std::map<Customer*, std::pair<double, int>> placed;  // time, register
    double dropAgainAt = -1;
    s.Run(4.0, [&] {
        for (size_t i = 2; i < 5; ++i) {
            const int where = RegisterOf(checkouts, cs[i]);
            if (where >= 0 && !placed.count(cs[i])) placed[cs[i]] = {s.world.time(), where};
        }
        // R1 frees a place again half a second after the second placement.
        if (dropAgainAt < 0 && placed.size() == 2) dropAgainAt = s.world.time() + 0.5;
        if (dropAgainAt > 0 && s.world.time() >= dropAgainAt - 1e-9) {
            DropFront(r1);
            dropAgainAt = 1e9;
        }
    });
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_NEAR(placed[cs[2]].first - firstCheck, 3.0, 1e-6);
    EXPECT_EQ(placed[cs[2]].second, 0) << "the oldest to the first register with room";
    EXPECT_NEAR(placed[cs[3]].first - firstCheck, 4.0, 1e-6) << "one per second";
    EXPECT_EQ(placed[cs[3]].second, 1);
    EXPECT_NEAR(placed[cs[4]].first - firstCheck, 5.0, 1e-6);
    EXPECT_EQ(placed[cs[4]].second, 0);
    for (size_t i = 2; i < 5; ++i) EXPECT_EQ(cs[i]->myWalkScript->targetToRotateTo(), nullptr) << "customer " << i;
    EXPECT_TRUE(s.registers->customersWaitingForRegister.empty());
    EXPECT_FALSE(s.registers->CheckingForRegisters()) << "the check after the last placement found nobody";

    // A later customer with nowhere to go starts the check again at once.
    Customer* late = s.MakeCustomer({0, 0, -14});
    Store::CompleteTask(late);
    EXPECT_TRUE(s.registers->CheckingForRegisters());
    DropFront(r2);
    EXPECT_TRUE(s.RunUntil([&] { return RegisterOf(checkouts, late) == 1; }, 1.05));
}

TEST(RegistersManager, TwoCashiersTakeTwoRegistersInAnnouncementOrderAndAThirdStaysIdle) {
    Store s;
    Checkout r1 = s.MakeCheckout("R1", {-6, 0, 0}, 2);
    Checkout r2 = s.MakeCheckout("R2", {6, 0, 0}, 2, 2, 2, 3, 90);
    Cashier* a = s.MakeCashier("CashierA", {0, 0, -10});
    Cashier* b = s.MakeCashier("CashierB", {2, 0, -10});
    Cashier* idle = s.MakeCashier("CashierC", {4, 0, -10});
    s.Run(0.95);
    EXPECT_FALSE(r1.reg->IsBeingWorkedByCashier()) << "they ask one second after they start";
    EXPECT_FALSE(r2.reg->IsBeingWorkedByCashier());
    s.Run(0.1);
    EXPECT_TRUE(r1.reg->IsBeingWorkedByCashier());
    EXPECT_TRUE(r2.reg->IsBeingWorkedByCashier());

    auto destination = [](Cashier* c) { return c->myWalkScript->navAgent()->destination(); };
    EXPECT_LT(glm::distance(destination(a), r1.cashierSpot->transform().position()), 0.05f);
    EXPECT_LT(glm::distance(destination(b), r2.cashierSpot->transform().position()), 0.05f);
    EXPECT_EQ(a->myWalkScript->targetToRotateTo(), &r1.cashierSpot->transform());
    EXPECT_EQ(b->myWalkScript->targetToRotateTo(), &r2.cashierSpot->transform());

    // Standing on their spots they switch the customer spots on for good.
    ASSERT_TRUE(s.RunUntil([&] { return r1.customerSpot->activeSelf() && r2.customerSpot->activeSelf(); }, 8));
    s.PutPlayerAt(r1.cashierSpot->transform().position());
    s.Run(0.2);
    s.PutPlayerAt({20, 0, 20});
    s.Run(0.2);
    EXPECT_TRUE(r1.customerSpot->activeSelf()) << "the player leaving does not hide a worked register";

    // The third worker found every register worked and never asks again.
    s.Run(3);
    EXPECT_LT(glm::distance(idle->transform().position(), glm::vec3(4, 0, -10)), 0.3f);
    EXPECT_EQ(idle->myWalkScript->targetToRotateTo(), nullptr);
}
