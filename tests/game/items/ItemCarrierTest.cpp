/*
 * Checks how a carrier counts, stacks and releases items, by stepping simulated time by hand and
 * comparing positions, counts and the exact sequence of change events. A slot is reserved first
 * with IncreaseAmountOfCarryingItems, AddItemToCarry then lists the item, and a tween flies it to
 * its place before the callback runs. The reserved count can therefore run ahead of the list, and
 * a handover leaves it as it is. CarrierScene wires the carrier before waking it and records its
 * events; several tests clear that record after their setup so that the expected list covers just
 * the step under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"

using namespace farm::_01_Scripts::Gameplay;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;

namespace {

// The two durations differ on purpose of the checks: a flight timed with kReorder would land too
// early, and a reorder timed with kTake would still be moving when its end position is compared.
constexpr float kTake = 0.3f;     // itemTakingPositionDuration
constexpr float kReorder = 0.2f;  // itemReorderDuration

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// A giver that forwards its role to its carrier, as the characters do.
struct Giver : engine::Component, farm::_01_Scripts::Interfaces::IItemGiver {
    // Not owned. It must be set before a forwarding method runs, since they use it without a
    // check.
    ItemCarrier* carrier = nullptr;
    void FinishedGiving() override {}
    void FinishedTrashing() override {}
    void ReorderItemsPositions() override { carrier->ReorderItemsPositions(); }
    int GetCurrentAmountOfCarryingItems() override { return carrier->AmountOfCarryingItems(); }
    Item* GetLastValidItem(ItemType* itemType) override { return carrier->GetLastValidItem(itemType); }
    Item* GetLastItem() override { return carrier->GetLastItem(); }
    bool CanGiveItem() override { return true; }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

// One carrier (capacity 5, bottom slot 1 m up, 0.5 m steps) and a log of its events.
struct CarrierScene {
    engine::World world;
    IntValue* capacity;
    TweenSettingsValue* tuning;
    ItemType* apple;
    ItemType* pear;
    engine::GameObject* player;
    ItemCarrier* carrier;
    Giver* giver;
    std::vector<std::string> events;  // "F<free>" / "A<argument>"
    // Counts completed flights: Carry passes a callback that adds one when the item reaches its
    // slot.
    int landed = 0;

    CarrierScene() {
        capacity = world.assets().Create<IntValue>("Capacity");
        capacity->defaultValue = 5;
        world.assets().Use(capacity);
        tuning = world.assets().Create<TweenSettingsValue>("Tuning");
        tuning->itemTakingPositionDuration = kTake;
        tuning->itemTakingPositionEase = engine::Ease::Linear;
        tuning->itemReorderDuration = kReorder;
        tuning->itemReorderEase = engine::Ease::Linear;
        apple = world.assets().Create<ItemType>("Apple");
        pear = world.assets().Create<ItemType>("Pear");

        // The object is created quietly so that the carrier does not wake when it is added. On an
        // ordinary object it wakes inside AddComponent, before the fields below could be set, as
        // the missing-settings test shows.
        player = world.CreateObjectQuiet("Player");
        carrier = player->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.5f;
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        carrier->itemsParent = &player->transform();
        giver = player->AddComponent<Giver>();
        giver->carrier = carrier;
        world.Wake(player);
        // Listening starts after Wake, so events begins empty with 5 slots free. Both handlers
        // capture this, so a CarrierScene must not be copied or moved.
        carrier->FreeCarryingSlotsValueChanged.Add([this](int v) { events.push_back("F" + std::to_string(v)); });
        carrier->AmountOfCarryingItemsValueChanged.Add([this](int v) { events.push_back("A" + std::to_string(v)); });
    }

    // Items start 3 m to the side and turned by 90 degrees, which gives the flight both a distance
    // and a rotation to take away.
    Item* MakeItem(ItemType* kind, const glm::vec3& at = {3, 0, 0}) {
        engine::GameObject* o = world.CreateObject("Item");
        o->transform().SetPosition(at);
        o->transform().SetEulerAngles({0, 90, 0});
        auto* item = o->AddComponent<Item>();
        item->myItemType = kind;
        return item;
    }
    // Reserve, then hand over on arrival, as every dispatcher does.
    Item* Carry(ItemType* kind) {
        Item* item = MakeItem(kind);
        carrier->IncreaseAmountOfCarryingItems(1);
        carrier->AddItemToCarry(item, [this] { ++landed; });
        return item;
    }
    // Lists the carried items from bottom to top: index 0 sits in the lowest slot and the last
    // entry is the one GetLastItem takes.
    std::vector<Item*> Stack() const {
        std::vector<Item*> out;
        for (const auto& r : carrier->carryingItems) out.push_back(r.Get());
        return out;
    }
    // Local slot of stack index k for this upright, unit-scale carrier.
    static glm::vec3 Slot(int k) { return {0, 1 + 0.5f * static_cast<float>(k), 1}; }
};

}  // namespace

TEST(ItemCarrier, StartsWithTheCapacityFree) {
    CarrierScene s;
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 5);
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 0);
    EXPECT_TRUE(s.carrier->carryingItems.empty());
}

TEST(ItemCarrier, ReservesAtDispatchAndListsOnArrival) {
    CarrierScene s;
    Item* items[3] = {s.MakeItem(s.apple), s.MakeItem(s.apple), s.MakeItem(s.pear)};
    // All three slots are reserved before the first item arrives, as when several items are on
    // their way at once. Each reservation raises the carried event with the old free count, then
    // the free event with the new one: 5 then 4, 4 then 3, 3 then 2.
    for (int i = 0; i < 3; ++i) s.carrier->IncreaseAmountOfCarryingItems(1);
    // The carried-count event carries the free count as it stood when the count changed.
    EXPECT_EQ(s.events, (std::vector<std::string>{"A5", "F4", "A4", "F3", "A3", "F2"}));
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 3);
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 2);
    EXPECT_TRUE(s.carrier->carryingItems.empty());

    s.events.clear();
    for (int i = 0; i < 3; ++i) {
        // The item is listed by the call itself, not at the end of its flight. An empty callback
        // is accepted.
        s.carrier->AddItemToCarry(items[i], {});
        EXPECT_EQ(s.carrier->carryingItems.size(), static_cast<size_t>(i + 1));
        EXPECT_FALSE(items[i]->isFreelyCollectable);
    }
    // The slots were paid for at dispatch, so arrival must raise no event; counting again here
    // would use two slots for one item.
    EXPECT_TRUE(s.events.empty());
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 3);

    // A null item is neither listed nor flown, and its callback stays unused even after a full
    // second, well past kTake.
    s.carrier->AddItemToCarry(nullptr, [&] { ++s.landed; });
    EXPECT_EQ(s.carrier->carryingItems.size(), 3u);
    s.world.Advance(1);
    EXPECT_EQ(s.landed, 0);
}

TEST(ItemCarrier, FlightTakesTheTakingDurationAndLevelsTheItem) {
    CarrierScene s;
    s.player->transform().SetPosition({0, 0, 0});
    Item* first = s.Carry(s.apple);
    EXPECT_EQ(first->transform().parent(), &s.player->transform());
    ExpectNear(first->transform().position(), {3, 0, 0});  // flies from where it was
    // The second item starts 0.1 s after the first, so the two should land at 0.3 s and 0.4 s. The
    // checks below fall at 0.25 s (none), 0.35 s (one) and 0.5 s (both), which shows that the
    // flights are timed independently.
    s.world.Advance(0.1);
    Item* second = s.Carry(s.pear);

    s.world.Advance(kTake - 0.1 - 0.05);
    EXPECT_EQ(s.landed, 0);
    s.world.Advance(0.1);
    EXPECT_EQ(s.landed, 1);  // the first one, kTake after it was handed over
    ExpectNear(first->transform().localPosition(), CarrierScene::Slot(0));
    // A w of 1 or -1 is the same unturned rotation, hence the absolute value. The item set out at
    // yaw 90, so the flight has turned it level with its parent.
    EXPECT_GT(std::abs(first->transform().localRotation().w), 0.9999f);
    s.world.Advance(0.15);
    EXPECT_EQ(s.landed, 2);
    ExpectNear(second->transform().localPosition(), CarrierScene::Slot(1));
}

TEST(ItemCarrier, SlotsComeFromTheCarriersTransformWhenAsked) {
    CarrierScene s;
    engine::Transform& t = s.player->transform();
    t.SetPosition({10, 0, 0});
    t.SetEulerAngles({0, 90, 0});
    t.SetLocalScale(glm::vec3(2));
    s.carrier->itemToCarryStartPlace = {0, 1, 0.5f};
    s.Carry(s.apple);
    Item* second = s.Carry(s.apple);
    s.world.Advance(kTake + 0.05);
    // One metre ahead (forward is +x at yaw 90), the start offset turned with the carrier,
    // then one world-up step; the carrier's scale does not stretch any of it.
    ExpectNear(second->transform().position(), {11.5f, 1.5f, 0});

    // Turned and moved: the next slot is worked out from where the carrier is now.
    t.SetEulerAngles({0, 0, 0});
    t.SetPosition({0, 0, 0});
    Item* third = s.Carry(s.pear);
    s.world.Advance(kTake + 0.05);
    // Stack index 2: 1 m of start height plus two steps of 0.5 m gives y = 2, and 1 m ahead plus
    // the 0.5 m start offset gives z = 1.5.
    ExpectNear(third->transform().position(), {0, 2, 1.5f});
}

TEST(ItemCarrier, GivesTheTopItemOfAKindAndClosesUpOnRequest) {
    CarrierScene s;
    Item* lowApple = s.Carry(s.apple);
    Item* pear = s.Carry(s.pear);
    Item* topApple = s.Carry(s.apple);
    s.world.Advance(kTake + 0.05);
    s.events.clear();

    // None of a missing kind: nothing changes, no event.
    ItemType* plum = s.world.assets().Create<ItemType>("Plum");
    EXPECT_EQ(s.giver->GetLastValidItem(plum), nullptr);
    EXPECT_EQ(s.giver->GetCurrentAmountOfCarryingItems(), 3);
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 2);
    EXPECT_TRUE(s.events.empty());

    // The pear lies between the apples, so this takes from the middle of the stack. Free slots go
    // from 2 to 3, and on removal the free event comes first, so both events carry 3.
    EXPECT_EQ(s.giver->GetLastValidItem(s.pear), pear);
    EXPECT_EQ(s.events, (std::vector<std::string>{"F3", "A3"}));
    EXPECT_EQ(s.Stack(), (std::vector<Item*>{lowApple, topApple}));
    EXPECT_EQ(pear->transform().parent(), &s.player->transform());  // the caller moves it away
    s.world.Advance(0.5);
    ExpectNear(topApple->transform().localPosition(), CarrierScene::Slot(2));  // stays until asked

    s.giver->ReorderItemsPositions();
    // Halfway through the linear move from y = 2 to y = 1.5 the apple is near 1.75, above the 1.55
    // limit. A jump straight to the slot would fail here.
    s.world.Advance(kReorder / 2);
    EXPECT_GT(topApple->transform().localPosition().y, CarrierScene::Slot(1).y + 0.05f);
    s.world.Advance(kReorder / 2 + 0.05);
    ExpectNear(topApple->transform().localPosition(), CarrierScene::Slot(1));
    ExpectNear(lowApple->transform().localPosition(), CarrierScene::Slot(0));

    // Both remaining items are apples; the search runs from the top, so the upper one is handed
    // out.
    EXPECT_EQ(s.giver->GetLastValidItem(s.apple), topApple);
    EXPECT_EQ(s.Stack(), (std::vector<Item*>{lowApple}));
}

TEST(ItemCarrier, LastItemTakesTheTopWhateverItsKindAndNothingFromEmpty) {
    CarrierScene s;
    EXPECT_EQ(s.giver->GetLastItem(), nullptr);
    EXPECT_TRUE(s.events.empty());

    s.Carry(s.apple);
    Item* top = s.Carry(s.pear);
    s.events.clear();
    EXPECT_EQ(s.giver->GetLastItem(), top);
    // Two carried out of 5 leave 3 free; taking one makes it 4, which both events report.
    EXPECT_EQ(s.events, (std::vector<std::string>{"F4", "A4"}));
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 1);
}

TEST(ItemCarrier, ClearDestroysArrivedItemsAndKeepsSlotsOfItemsInFlight) {
    CarrierScene s;
    // The weak handles let the test ask later whether the items still exist, which raw pointers
    // could not tell.
    engine::Ref<Item> a(s.Carry(s.apple));
    engine::Ref<Item> b(s.Carry(s.pear));
    Item* late = s.MakeItem(s.apple);
    s.carrier->IncreaseAmountOfCarryingItems(1);  // dispatched, still on its way
    s.events.clear();

    s.carrier->ClearItems();
    // Three slots are reserved, so 2 are free. Each of the two listed items is released on its
    // own, raising the free count to 3 and then 4, while the reservation for the late item stays.
    EXPECT_EQ(s.events, (std::vector<std::string>{"F3", "A3", "F4", "A4"}));
    EXPECT_TRUE(s.carrier->carryingItems.empty());
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 1);
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 4);
    // One frame passes before the handles are read, so the check does not depend on the items
    // vanishing at once.
    s.world.Advance(1.0 / 60);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);

    // The late item uses the slot reserved before the clear. The list is empty by now, so it goes
    // to the bottom place.
    s.carrier->AddItemToCarry(late, {});
    s.world.Advance(kTake + 0.05);
    ExpectNear(late->transform().localPosition(), CarrierScene::Slot(0));
}

TEST(ItemCarrier, CapacityChangeKeepsWhatIsCarriedCounted) {
    CarrierScene s;
    for (int i = 0; i < 3; ++i) s.Carry(s.apple);
    s.events.clear();

    // Three items stay counted, so the new free count is 8 - 3 = 5, and only the free event is
    // raised.
    s.capacity->SetMyValue(8);
    EXPECT_EQ(s.events, (std::vector<std::string>{"F5"}));
    EXPECT_EQ(s.carrier->FreeCarryingSlots() + s.carrier->AmountOfCarryingItems(), 8);

    // Below what is carried: full, never negative (givers stop at 0).
    s.capacity->SetMyValue(2);
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 0);

    // Disabled carriers do not listen; enabled again they do.
    s.carrier->SetEnabled(false);
    s.events.clear();
    s.capacity->SetMyValue(10);
    EXPECT_TRUE(s.events.empty());
    // The change to 10 was missed while disabled, so the count from capacity 2 still stands.
    // Enabling raises no event by itself; the next change does, with 6 - 3 = 3.
    EXPECT_EQ(s.carrier->FreeCarryingSlots(), 0);
    s.carrier->SetEnabled(true);
    s.capacity->SetMyValue(6);
    EXPECT_EQ(s.events, (std::vector<std::string>{"F3"}));
}

TEST(ItemCarrier, ItemDestroyedInFlightGivesItsSlotBack) {
    CarrierScene s;
    Item* kept = s.Carry(s.apple);
    Item* lost = s.Carry(s.pear);
    s.world.Advance(kTake / 2);
    // The item goes halfway through its flight, when it is already listed and its slot reserved.
    // Its callback must not run.
    s.world.Destroy(lost->gameObject());
    s.world.Advance(kTake);
    EXPECT_EQ(s.landed, 1);  // only the one that got there

    s.events.clear();
    EXPECT_EQ(s.carrier->GetLastItem(), kept);
    // The destroyed item is on top of the stack. GetLastItem drops its entry first, freeing a slot
    // (3 to 4), then goes on to the living item and frees that one's slot (4 to 5).
    EXPECT_EQ(s.events, (std::vector<std::string>{"F4", "A4", "F5", "A5"}));
    EXPECT_EQ(s.carrier->AmountOfCarryingItems(), 0);
    EXPECT_EQ(s.carrier->GetLastItem(), nullptr);
}

TEST(ItemCarrier, CarrierDestroyedWhileItsItemFliesDoesNotCallBack) {
    CarrierScene s;
    engine::GameObject* hands = s.world.CreateObject("Hands");
    // The items hang under a separate object so that they are not children of the player and
    // outlive it.
    s.carrier->itemsParent = &hands->transform();
    Item* item = s.Carry(s.apple);
    s.world.Advance(kTake / 2);
    // From here on the carrier is gone while the item's flight time still runs out, so the
    // callback must have been dropped with the carrier.
    s.world.Destroy(s.player);
    s.world.Advance(kTake);
    EXPECT_EQ(s.landed, 0);
    EXPECT_EQ(item->transform().parent(), &hands->transform());
}

TEST(ItemCarrier, MissingSettingsAreReportedAndDoNotCrash) {
    engine::World world;
    engine::GameObject* npc = world.CreateObject("Npc");
    auto* carrier = npc->AddComponent<ItemCarrier>();
    // The messages are already there when AddComponent returns, because the object is awake.
    // Capacity, tuning and parent have been left unset.
    EXPECT_EQ(engine::Log::Get().Entries().size(), 3u);
    EXPECT_EQ(carrier->FreeCarryingSlots(), 0);

    engine::GameObject* o = world.CreateObject("Item");
    auto* item = o->AddComponent<Item>();
    // Reserving and handing over still work with no free slots to draw on.
    carrier->IncreaseAmountOfCarryingItems(1);
    carrier->AddItemToCarry(item, {});
    world.Advance(1.0 / 60);
    EXPECT_EQ(o->transform().parent(), &npc->transform());
    // With the offsets at zero, the place is just the 1 m ahead of the carrier. The carrier's own
    // transform serves as parent, and without a tuned duration the item is there within a frame.
    ExpectNear(o->transform().localPosition(), {0, 0, 1});
    carrier->ReorderItemsPositions();
    carrier->ClearItems();
    world.Advance(1.0 / 60);
    EXPECT_EQ(carrier->AmountOfCarryingItems(), 0);
}
