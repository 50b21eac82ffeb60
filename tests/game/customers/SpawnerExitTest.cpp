#include <gtest/gtest.h>

#include "engine/core/Stats.h"

#include "CustomerRig.h"

using namespace customertest;

namespace {

long long Stat(engine::World& w, const std::string& name) { return w.Service<engine::Stats>().Get(name); }

int CustomersInWorld(engine::World& w) {
    int n = 0;
    w.ForEachObject([&](engine::GameObject& o) { n += !o.IsDestroying() && o.GetComponent<Customer>() != nullptr; });
    return n;
}

// Hands a customer its whole task and lets it pay, as the shelf and the money pile would.
void ServeAndPay(Customer* c) {
    c->IncreaseAmountOfCarriedItems(c->GetAmountOfFreeCarryingSlots());
    ASSERT_TRUE(c->IsTaskCompleted());
    c->ExitTheStore();
}

// A store with room for `room` customers (one apple spot), a spawner and an exit.
struct SpawnStore : Store {
    GroceryPlace* spot;
    CustomerSpawner* spawner;
    CustomerExit* exit;
    explicit SpawnStore(int room, float delay = 2.0f, bool tutorialDone = false) {
        onboardDone->defaultValue = tutorialDone;
        spot = MakeSpot("AppleSpot", appleItem, {0, 0, 8}, room);
        spawner = MakeSpawner({0, 0, -12}, delay);
        exit = MakeExit({-12, 0, -12});
    }
};

}  // namespace

TEST(CustomerSpawner, WithNoRoomInTheStoreNobodyComes) {
    SpawnStore s(0, 0.5f);  // a spot without queue places: the maximum stays 0
    s.world.Frame(kFrame);
    ASSERT_EQ(s.maxInStore->Value, 0);
    s.spawner->SpawnNewCustomerOnce();
    s.spawner->StartSelfSpawning();
    s.world.Advance(3);
    EXPECT_EQ(CustomersInWorld(s.world), 0);
    EXPECT_EQ(s.amountInStore->Value, 0);
    EXPECT_EQ(Stat(s.world, "customersSpawned"), 0);
}

TEST(CustomerSpawner, SelfSpawningStartsAtOnceAndFillsTheStoreOnePerTick) {
    SpawnStore s(4, 2.0f);
    s.world.Frame(kFrame);
    ASSERT_EQ(s.maxInStore->Value, 4);
    ASSERT_EQ(CustomerSpawner::Instance(), s.spawner);
    ASSERT_EQ(CustomerExit::Instance(), s.exit);
    s.world.Advance(3);
    EXPECT_EQ(s.amountInStore->Value, 0);  // the tutorial is not done: it waits to be told

    s.spawner->StartSelfSpawning();
    EXPECT_EQ(s.amountInStore->Value, 1);  // the first one at once, not after the interval
    EXPECT_EQ(CustomersInWorld(s.world), 1);
    s.world.Advance(1.9);
    EXPECT_EQ(s.amountInStore->Value, 1);
    s.world.Advance(0.2);
    EXPECT_EQ(s.amountInStore->Value, 2);
    s.world.Advance(4.0);
    EXPECT_EQ(s.amountInStore->Value, 4);
    // Full: the ticks do nothing, and nothing is caught up later.
    s.world.Advance(6.0);
    EXPECT_EQ(s.amountInStore->Value, 4);
    EXPECT_EQ(CustomersInWorld(s.world), 4);
    EXPECT_EQ(Stat(s.world, "customersSpawned"), 4);

    // One pays and walks out; the next tick brings exactly one new customer.
    ServeAndPay(s.spot->CustomersInQueue()[0].Get());
    ASSERT_TRUE(s.RunUntil([&] { return s.amountInStore->Value == 3; }, 15));
    EXPECT_EQ(Stat(s.world, "customersExited"), 1);
    EXPECT_EQ(CustomersInWorld(s.world), 3);
    ASSERT_TRUE(s.RunUntil([&] { return s.amountInStore->Value == 4; }, 2.1));
    s.world.Advance(4.0);
    EXPECT_EQ(s.amountInStore->Value, 4);
    EXPECT_EQ(Stat(s.world, "customersSpawned"), 5);
}

TEST(CustomerSpawner, ADoneTutorialStartsSpawningAtStart) {
    SpawnStore s(2, 1.0f, true);
    s.world.Frame(kFrame);
    EXPECT_EQ(s.amountInStore->Value, 1);
    EXPECT_TRUE(s.spawner->IsSelfSpawning());
    s.world.Advance(1.05);
    EXPECT_EQ(s.amountInStore->Value, 2);
}

TEST(CustomerSpawner, StartingTwiceKeepsOnePaceAndAGoneSpawnerSpawnsNoMore) {
    SpawnStore s(6, 1.0f);
    s.world.Frame(kFrame);
    s.spawner->StartSelfSpawning();
    s.spawner->StartSelfSpawning();  // a second attempt now, but no second ticker
    EXPECT_EQ(s.amountInStore->Value, 2);
    s.world.Advance(1.05);
    EXPECT_EQ(s.amountInStore->Value, 3);
    s.world.Advance(1.0);
    EXPECT_EQ(s.amountInStore->Value, 4);

    s.world.Destroy(s.spawner->gameObject());
    s.world.Advance(3);
    EXPECT_EQ(s.amountInStore->Value, 4);
    EXPECT_EQ(CustomersInWorld(s.world), 4);
}

TEST(CustomerSpawner, ACountAboveTheMaximumSpawnsNobody) {
    SpawnStore s(2);
    s.world.Frame(kFrame);
    s.amountInStore->SetMyValue(3);
    s.spawner->SpawnNewCustomerOnce();
    EXPECT_EQ(s.amountInStore->Value, 3);
    EXPECT_EQ(CustomersInWorld(s.world), 0);
}

TEST(CustomerExit, CountsOutAndRemovesOnlyCustomersThatHavePaid) {
    SpawnStore s(2);
    s.world.Frame(kFrame);
    s.spawner->SpawnNewCustomerOnce();
    s.spawner->SpawnNewCustomerOnce();
    s.world.Frame(kFrame);
    ASSERT_EQ(s.amountInStore->Value, 2);
    Customer* unpaid = s.spot->CustomersInQueue()[0].Get();
    Customer* paid = s.spot->CustomersInQueue()[1].Get();
    engine::Ref<Customer> unpaidRef = unpaid;
    engine::Ref<Customer> paidRef = paid;

    // The unpaid one wanders through the exit: ignored.
    unpaid->GoToDestination(s.exit->GetExitPos());
    ASSERT_TRUE(
        s.RunUntil([&] { return glm::distance(unpaid->transform().position(), s.exit->GetExitPos()) < 0.6f; }, 15));
    s.world.Advance(0.5);
    EXPECT_TRUE(unpaidRef);
    EXPECT_EQ(s.amountInStore->Value, 2);

    // The paid one leaves with what it carries.
    paid->IncreaseAmountOfCarriedItems(1);
    engine::GameObject* made = s.world.Instantiate(s.appleItem, paid->transform().position(), glm::quat(1, 0, 0, 0));
    engine::Ref<Item> carried = made->GetComponent<Item>();
    paid->AddItemToCarry(carried.Get());
    ServeAndPay(paid);
    ASSERT_TRUE(s.RunUntil([&] { return !paidRef; }, 15));
    EXPECT_FALSE(carried);
    EXPECT_EQ(s.amountInStore->Value, 1);
    EXPECT_EQ(Stat(s.world, "customersExited"), 1);
    EXPECT_TRUE(unpaidRef);
}
