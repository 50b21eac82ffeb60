// The store's whole life loaded as content: customers spawning, buying from a shelf a stocker
// keeps filled from a bed, paying at a register a hired cashier works, and leaving, while the
// player walks onto the money pile from time to time. Runs five game minutes, then lets the
// store empty, checking on every frame that no money or item appears or vanishes and that no
// customer stays in one step of its visit for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"
#include "_01_Scripts/Managers/RegistersManager.h"

namespace {

using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Characters::Stocker;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::GroceryPlace;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::Register;
using farm::_01_Scripts::Managers::CustomerGroceryFinder;
using farm::_01_Scripts::Managers::RegistersManager;

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr double kStoreOpen = 300;    // game seconds of spawning
constexpr double kMaxStill = 60;      // longest a customer may stay in one step of its visit
constexpr double kCollectEvery = 20;  // the player visits the pile this often...
constexpr double kCollectFor = 5;     // ...and stands on it this long

template <class T>
int IndexOf(const std::vector<engine::Ref<T>>& list, const T* x) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == x) return static_cast<int>(i);
    return -1;
}

/// One customer followed through its visit.
struct Visit {
    engine::Ref<Customer> customer;
    std::string name;
    std::vector<int> step;  // what it is doing; any change counts as progress
    double since = 0;       // when the step last changed
    int carried = 0;        // last seen, for the items it takes out of the store
    bool leaving = false;
    bool over = false;
};

}  // namespace

TEST(StoreLife, MinutesOfShoppingLoseNoCustomerMoneyOrItem) {
    farm::RegisterGameTypes();
    engine::World world;
    world.Service<engine::NavService>();
    std::string error;
    ASSERT_TRUE(world.Service<engine::Content>().LoadFolder(testutil::SuiteContentDir("storelife"), &error)) << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    world.Frame(kFrame);

    auto* pile = world.FindByPath("Register/MoneyStack")->GetComponent<MoneyStack>();
    auto* reg = world.FindByPath("Register")->GetComponent<Register>();
    auto* shelf = world.FindByPath("Shelf")->GetComponent<PlacingZone>();
    auto* spot = world.FindByPath("TomatoSpot")->GetComponent<GroceryPlace>();
    auto* bed = world.FindByPath("Bed")->GetComponent<GivingZone>();
    auto* stocker = world.FindByPath("Workers/Stocker")->GetComponent<Stocker>();
    engine::GameObject* spawner = world.FindByPath("Spawner");
    RegistersManager* registers = RegistersManager::Instance();
    CustomerGroceryFinder* finder = CustomerGroceryFinder::Instance();
    auto* playerMoney = world.assets().Find<IntValue>("PlayerMoney");
    auto* inStore = world.assets().Find<IntValue>("CustomerAmountInStore");
    auto* maxInStore = world.assets().Find<IntValue>("CustomerMaxInStore");
    ASSERT_TRUE(pile && reg && shelf && spot && bed && stocker && spawner && registers && finder && playerMoney &&
                inStore && maxInStore);
    engine::Transform& player = world.FindByPath("Player")->transform();
    const glm::vec3 onPile = pile->transform().position(), away = player.position();
    auto& stats = world.Service<engine::Stats>();

    // The announcements reached every manager they are relayed to.
    EXPECT_EQ(maxInStore->Value, 4) << "the one queue's length";
    EXPECT_EQ(finder->availableGroceryPlacesList.size(), 1u);
    EXPECT_EQ(registers->registers.size(), 1u);

    std::vector<Visit> visits;
    int sold = 0, vanished = 0, moneyUnbalanced = 0, itemsUnbalanced = 0, walletUnbalanced = 0;
    double longestStill = 0;
    std::string stillest;
    size_t maxLive = 0;

    const auto moneyBalanced = [&] {
        const long long paid = stats.Get("moneyPaidByCustomers");
        const long long accounted = stats.Get("moneyCollectedByPlayer") + pile->MoneyOnPile() + pile->PendingNotes() +
                                    stats.Get("moneyInFlight") + stats.Get("notesDropped");
        return paid == accounted;
    };
    // Every item the bed made is still an object somewhere (bed, shelf, a carrier, in the air)
    // or went out of the store with a customer or into the can.
    const auto liveItems = [&] {
        long long n = 0;
        world.ForEachObject([&](engine::GameObject& o) { n += o.GetComponent<Item>() != nullptr; });
        return n;
    };
    const auto stepOf = [&](Customer* c) {
        const ItemCarrier* carrier = c->myItemCarrier.Get();
        return std::vector<int>{carrier ? carrier->AmountOfCarryingItems() : -1,
                                c->IsTaskCompleted(),
                                c->ShouldBeDestroyed(),
                                IndexOf(spot->CustomersInQueue(), c),
                                IndexOf(reg->_customersInQueue, c),
                                IndexOf(finder->customerWaitingList, c),
                                IndexOf(registers->customersWaitingForRegister, c),
                                pile->_currentCustomer.Get() == c};
    };
    const auto follow = [&] {
        const double now = world.time();
        for (Visit& v : visits) {
            if (v.over) continue;
            Customer* c = v.customer.Get();
            if (!c) {
                v.over = true;
                if (v.leaving)
                    sold += v.carried;  // its items left the store with it
                else
                    ++vanished;
                continue;
            }
            std::vector<int> step = stepOf(c);
            if (step != v.step) {
                v.step = std::move(step);
                v.since = now;
            }
            if (now - v.since > longestStill) {
                longestStill = now - v.since;
                stillest = v.name;
            }
            v.carried = c->myItemCarrier ? c->myItemCarrier->AmountOfCarryingItems() : 0;
            v.leaving = c->ShouldBeDestroyed();
        }
        size_t live = 0;
        world.ForEachObject([&](engine::GameObject& o) {
            Customer* c = o.GetComponent<Customer>();
            if (!c) return;
            ++live;
            for (const Visit& v : visits)
                if (!v.over && v.customer.Get() == c) return;
            visits.push_back({c, o.name() + "#" + std::to_string(visits.size()), stepOf(c), now, 0, false, false});
        });
        maxLive = std::max(maxLive, live);
    };
    const auto frame = [&] {
        world.Frame(kFrame);
        follow();
        if (!moneyBalanced()) ++moneyUnbalanced;
        if (playerMoney->Value != stats.Get("moneyCollectedByPlayer")) ++walletUnbalanced;
        if (liveItems() + sold + stats.Get("itemsTrashed") != stats.Get("itemsProduced")) ++itemsUnbalanced;
    };

    // Open hours: the player steps onto the pile for a few seconds every so often.
    const double start = world.time();
    follow();
    while (world.time() - start < kStoreOpen) {
        const double phase = std::fmod(world.time() - start, kCollectEvery);
        player.SetPosition(phase >= kCollectEvery - kCollectFor ? onPile : away);
        frame();
    }
    // The job manager gave the stocker the shelf once it began assigning, and the bed with it.
    EXPECT_EQ(stocker->AmountOfPlacesToWork(), 1);
    ASSERT_EQ(stocker->itemTypeGivingZonePairs.size(), 1u);
    EXPECT_EQ(stocker->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u);

    // Closing: nobody new comes in; those inside finish their visit, then the player empties the pile.
    const long long spawnedWhileOpen = stats.Get("customersSpawned");
    const long long collectedWhileOpen = stats.Get("moneyCollectedByPlayer"),
                    paidWhileOpen = stats.Get("moneyPaidByCustomers");
    world.Destroy(spawner);
    player.SetPosition(away);
    const double closing = world.time();
    while (inStore->Value > 0 && world.time() - closing < 120) frame();
    EXPECT_EQ(inStore->Value, 0) << "every customer inside left once the doors closed";
    player.SetPosition(onPile);
    const double collecting = world.time();
    while ((pile->MoneyOnPile() > 0 || stats.Get("moneyInFlight") != 0) && world.time() - collecting < 60) frame();
    player.SetPosition(away);
    // The stocker finishes its round and the flights of items land.
    const double settling = world.time();
    while ((stocker->IsGoingToTakeItems() || stocker->IsGoingToPlaceItems() || stocker->IsGoingToTrashItems()) &&
           world.time() - settling < 60)
        frame();
    for (int i = 0; i < 120; ++i) frame();

    // Customers: plenty came, every one of them paid and left, none stood still for good.
    const long long spawned = stats.Get("customersSpawned");
    EXPECT_GE(spawnedWhileOpen, 30) << "a busy five minutes";
    EXPECT_EQ(static_cast<long long>(visits.size()), spawned) << "every spawned customer was followed";
    EXPECT_EQ(stats.Get("customersExited"), spawned);
    EXPECT_EQ(vanished, 0) << "a customer disappeared without walking out";
    EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const Visit& v) { return v.over; }));
    EXPECT_LT(longestStill, kMaxStill) << stillest << " stood in one step of its visit";
    EXPECT_EQ(maxLive, 4u) << "the store filled up to its maximum";
    EXPECT_TRUE(spot->CustomersInQueue().empty());
    EXPECT_TRUE(reg->_customersInQueue.empty());
    EXPECT_TRUE(finder->customerWaitingList.empty());
    EXPECT_TRUE(registers->customersWaitingForRegister.empty());
    EXPECT_TRUE(reg->IsBeingWorkedByCashier());

    // Money: all paid money reached the player, on every frame accounted for.
    const long long paid = stats.Get("moneyPaidByCustomers");
    EXPECT_EQ(moneyUnbalanced, 0) << "paid = collected + on the pile + still to come + in the air + dropped";
    EXPECT_EQ(walletUnbalanced, 0);
    EXPECT_GT(paid, 0);
    EXPECT_GT(collectedWhileOpen, paidWhileOpen / 2) << "the player's visits to the pile collected as the store ran";
    EXPECT_EQ(stats.Get("notesDropped"), 0) << "the pile never overflowed";
    EXPECT_EQ(stats.Get("moneyInFlight"), 0);
    EXPECT_EQ(pile->MoneyOnPile() + pile->PendingNotes(), 0);
    EXPECT_EQ(stats.Get("moneyCollectedByPlayer"), paid);
    EXPECT_EQ(playerMoney->Value, paid);

    // Items: every frame, and at rest by where the game says they are.
    const long long produced = stats.Get("itemsProduced"), trashed = stats.Get("itemsTrashed");
    EXPECT_EQ(itemsUnbalanced, 0) << "produced = live items + sold + trashed";
    EXPECT_GE(sold, spawnedWhileOpen) << "each customer bought at least one item the stocker put on the shelf";
    long long onBed = 0;
    world.ForEachObject([&](engine::GameObject& o) {
        if (o.GetComponent<Item>() && o.parent() == bed->gameObject()) ++onBed;
    });
    const int carried = stocker->myItemCarrier->AmountOfCarryingItems() +
                        world.FindByPath("Player")->GetComponent<ItemCarrier>()->AmountOfCarryingItems();
    EXPECT_EQ(produced, onBed + shelf->OccupiedSlots() + carried + sold + trashed)
        << "bed " << onBed << ", shelf " << shelf->OccupiedSlots() << ", carried " << carried << ", sold " << sold
        << ", trashed " << trashed;
    EXPECT_EQ(static_cast<int>(shelf->_placedItems.size()), shelf->OccupiedSlots());
    EXPECT_EQ(liveItems(), onBed + shelf->OccupiedSlots() + carried) << "no item is left in the air";

    for (const auto& e : engine::Log::Get().Entries())
        if (e.level != engine::LogEntry::Level::Info) ADD_FAILURE() << "logged: " << e.message;

    std::printf(
        "[ storelife ] %.0f s: spawned %lld (%lld while open), exited %lld; paid %lld, collected %lld; "
        "items produced %lld = bed %lld + shelf %d + carried %d + sold %d + trashed %lld; longest still %.1f s\n",
        world.time() - start, spawned, spawnedWhileOpen, stats.Get("customersExited"), paid,
        stats.Get("moneyCollectedByPlayer"), produced, onBed, shelf->OccupiedSlots(), carried, sold, trashed,
        longestStill);
}
