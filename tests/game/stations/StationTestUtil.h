// Shared scaffolding for the station tests: a world with the tuning, two item kinds and
// their item templates, and role doubles for the characters the stations serve.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace stationtest {

using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using testutil::ExpectNear;
using testutil::ItemTemplate;
using testutil::WarningCount;

// Motion timings of the test tuning, seconds.
constexpr float kJump = 0.3f;    // itemJumpDuration
constexpr float kTake = 0.2f;    // itemTakingPositionDuration
constexpr float kPlace = 0.25f;  // itemPlacingPositionDuration (and rotation)
constexpr float kWait = 0.5f;    // customerWaitTimeBeforeTake
constexpr float kReach = 1.0f;   // customerDistanceToTaking, metres
constexpr double kFrame = engine::World::kHeadlessFrame;

/// A character whose carrier plays the harvesting and giving roles, as the player and the
/// stockers do, and which records what the stations told it.
struct TestCharacter : engine::Component,
                       farm::_01_Scripts::Interfaces::IRawItemTaker,
                       farm::_01_Scripts::Interfaces::IItemGiver {
    ItemType* wants = nullptr;  // the only kind it wants; null: every kind
    bool canTakeItems = true;
    IntValue* money = nullptr;       // the wallet, in content
    std::vector<std::string> calls;  // role calls in order
    int bedsAnnounced = 0;
    std::vector<glm::vec3> arrivals;  // where each item was when handed over

    ItemCarrier* Carrier() const { return GetComponent<ItemCarrier>(); }
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    /// Bound in content to the beds' announcement relay.
    void BedAnnounced(engine::GameObject*) { ++bedsAnnounced; }

    int GetAmountOfFreeCarryingSlots() override { return Carrier()->FreeCarryingSlots(); }
    void IncreaseAmountOfCarriedItems(int amount) override {
        calls.push_back("Increase");
        Carrier()->IncreaseAmountOfCarryingItems(amount);
    }
    void AddItemToCarry(Item* item) override {
        calls.push_back("Add");
        if (item) arrivals.push_back(item->transform().position());
        Carrier()->AddItemToCarry(item, {});
    }
    void PlayForItemTake() override { calls.push_back("PlayForItemTake"); }
    void StopForTake() override { calls.push_back("StopForTake"); }
    engine::Transform* GetMyTransform() override { return &transform(); }

    bool WantsToTakeThisItemType(ItemType* itemType) override { return !wants || wants == itemType; }
    void EnteredField(farm::_01_Scripts::Fields::Field*, bool) override {}
    bool CanTakeItems() override { return canTakeItems; }
    void CantGiveYouItems() override { calls.push_back("CantGiveYouItems"); }

    void FinishedGiving() override { calls.push_back("FinishedGiving"); }
    void FinishedTrashing() override { calls.push_back("FinishedTrashing"); }
    void ReorderItemsPositions() override {
        calls.push_back("Reorder");
        Carrier()->ReorderItemsPositions();
    }
    int GetCurrentAmountOfCarryingItems() override { return Carrier()->AmountOfCarryingItems(); }
    Item* GetLastValidItem(ItemType* itemType) override { return Carrier()->GetLastValidItem(itemType); }
    Item* GetLastItem() override { return Carrier()->GetLastItem(); }
    bool CanGiveItem() override { return true; }
};

/// A shopping customer: a carrier sized to its task.
struct TestCustomer : engine::Component, farm::_01_Scripts::Interfaces::IGroceryItemTaker {
    ItemType* task = nullptr;
    int received = 0;

    ItemCarrier* Carrier() const { return GetComponent<ItemCarrier>(); }
    ItemType* GetMyItemType() const override { return task; }
    int GetAmountOfFreeCarryingSlots() override { return Carrier()->FreeCarryingSlots(); }
    void IncreaseAmountOfCarriedItems(int amount) override { Carrier()->IncreaseAmountOfCarryingItems(amount); }
    void AddItemToCarry(Item* item) override {
        ++received;
        Carrier()->AddItemToCarry(item, {});
    }
    void PlayForItemTake() override {}
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }
};

/// A world with the test tuning, apples and pears, and helpers to make characters.
struct StationWorld {
    engine::World world;
    TweenSettingsValue* tuning;
    ItemType* apple;
    ItemType* pear;
    ItemTemplate appleItem;
    ItemTemplate pearItem;
    int characters = 0;

    StationWorld()
        : tuning(world.assets().Create<TweenSettingsValue>("Tuning")),
          apple(world.assets().Create<ItemType>("Apple")),
          pear(world.assets().Create<ItemType>("Pear")),
          appleItem("AppleItem", apple, glm::vec3(0.5f)),
          pearItem("PearItem", pear, glm::vec3(0.5f)) {
        farm::RegisterGameTypes();
        testutil::SetLinearItemMotion(tuning, kJump, kTake, kPlace);
        tuning->customerWaitTimeBeforeTake = kWait;
        tuning->customerDistanceToTaking = kReach;
    }

    /// A carrier of `capacity` slots on a new object at `at`, with role component T.
    template <class T>
    T* MakeCarrying(const std::string& name, int capacity, glm::vec3 at) {
        auto* cap = world.assets().Create<IntValue>(name + "Capacity" + std::to_string(++characters));
        cap->defaultValue = capacity;
        world.assets().Use(cap);
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        auto* carrier = o->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.3f;
        carrier->maxCarryingCapacity = cap;
        carrier->tweenSettingsValue = tuning;
        carrier->itemsParent = &o->transform();
        T* role = o->AddComponent<T>();
        world.Wake(o);
        return role;
    }
    TestCharacter* MakeCharacter(const std::string& name, int capacity, glm::vec3 at = {0, 0, 0}) {
        return MakeCarrying<TestCharacter>(name, capacity, at);
    }

    /// Puts items of these kinds on the character's stack (bottom first), as if harvested.
    std::vector<Item*> Stack(TestCharacter* c, const std::vector<ItemType*>& kinds) {
        std::vector<Item*> out;
        for (ItemType* kind : kinds) {
            engine::GameObject* o = world.Instantiate(kind == apple ? appleItem : pearItem, c->transform().position(),
                                                      glm::quat(1, 0, 0, 0));
            Item* item = o->GetComponent<Item>();
            c->Carrier()->IncreaseAmountOfCarryingItems(1);
            c->Carrier()->AddItemToCarry(item, {});
            out.push_back(item);
        }
        world.Advance(kTake + 2 * kFrame);
        c->calls.clear();
        return out;
    }

    void Advance(double seconds) { world.Advance(seconds); }
};

inline std::vector<Item*> Carried(const TestCharacter* c) {
    std::vector<Item*> out;
    for (const auto& r : c->Carrier()->carryingItems) out.push_back(r.Get());
    return out;
}

}  // namespace stationtest
