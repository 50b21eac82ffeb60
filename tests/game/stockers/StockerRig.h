// A small store for the stocker suite, built in code: walkable ground, the tuning, two kinds
// with their item templates, beds, shelves with their shopping spots, a trash can and fields,
// each with its trigger and relay, the three announcement channels wired as a scene would
// wire them, and stockers made the way the game's worker template is.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Animator.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Characters/Stocker.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Trashcan.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Managers/StockerJobManager.h"

namespace stockertest {

using farm::_01_Scripts::Characters::CustomerWalk;
using farm::_01_Scripts::Characters::Stocker;
using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::ColliderTriggerEvent;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::GroceryPlace;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::Trashcan;
using farm::_01_Scripts::Managers::StockerJobManager;
using farm::DataSystem::GameEvent;

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr float kJump = 0.3f;    // itemJumpDuration, seconds
constexpr float kTake = 0.2f;    // itemTakingPositionDuration
constexpr float kPlace = 0.25f;  // itemPlacingPositionDuration (and rotation)

using testutil::ItemTemplate;

/// Role double: a giver that stocks a shelf from a list of items (the player, in short).
using TestGiver = testutil::ListGiver;

/// Role double: a shopper with a carrier sized to what it buys.
struct TestShopper : engine::Component, farm::_01_Scripts::Interfaces::IGroceryItemTaker {
    ItemType* kind = nullptr;
    ItemCarrier* Carrier() const { return GetComponent<ItemCarrier>(); }
    ItemType* GetMyItemType() const override { return kind; }
    int GetAmountOfFreeCarryingSlots() override { return Carrier()->FreeCarryingSlots(); }
    void IncreaseAmountOfCarriedItems(int amount) override { Carrier()->IncreaseAmountOfCarryingItems(amount); }
    void AddItemToCarry(Item* item) override { Carrier()->AddItemToCarry(item, {}); }
    void PlayForItemTake() override {}
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }
};

/// Sets a registered field as content would (for state the shelves restore before start).
inline void SetField(engine::Component* c, const std::string& field, const engine::Json& value) {
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(std::type_index(typeid(*c)));
    ASSERT_NE(info, nullptr);
    const auto ref = info->FindField(field);
    ASSERT_NE(ref.field, nullptr) << field;
    engine::LoadContext ctx;
    ASSERT_TRUE(ref.field->load(c, value, ctx)) << ctx.error;
}

/// The store: 60 x 60 m of ground around the origin, the tuning, kinds and channels.
struct Store {
    engine::World world;
    TweenSettingsValue* tuning;
    ItemType* apple;
    ItemType* pear;
    BoolValue* compostUsed;
    GameEvent* bedAdded;      // OnGivingZoneAdded
    GameEvent* stockerAdded;  // OnNewStockerAdded
    GameEvent* spotSpawned;   // OnGroceryPlaceSpawned
    ItemTemplate appleItem;
    ItemTemplate pearItem;
    StockerJobManager* manager = nullptr;
    std::vector<engine::Ref<Stocker>> stockers;  // every stocker made, for the beds' relay
    int made = 0;

    Store()
        : tuning(world.assets().Create<TweenSettingsValue>("Tuning")),
          apple(world.assets().Create<ItemType>("Apple")),
          pear(world.assets().Create<ItemType>("Pear")),
          compostUsed(world.assets().Create<BoolValue>("CompostUsed")),
          bedAdded(world.assets().Create<GameEvent>("OnGivingZoneAdded")),
          stockerAdded(world.assets().Create<GameEvent>("OnNewStockerAdded")),
          spotSpawned(world.assets().Create<GameEvent>("OnGroceryPlaceSpawned")),
          appleItem("AppleItem", apple, glm::vec3(0.4f)),
          pearItem("PearItem", pear, glm::vec3(0.4f)) {
        farm::RegisterGameTypes();
        testutil::SetLinearItemMotion(tuning, kJump, kTake, kPlace);
        tuning->customerWaitTimeBeforeTake = 0.1f;
        tuning->customerDistanceToTaking = 1.0f;

        testutil::AddWalkableGround(world, 60);

        // What the scene's relays do with the three channels.
        bedAdded->OnSomeoneDied.Add([this](engine::GameObject* o) {
            for (const auto& s : stockers)
                if (Stocker* stocker = s.Get()) stocker->AddNewGivingZoneIfValid(o);
        });
        stockerAdded->OnSomeoneDied.Add([this](engine::GameObject* o) {
            if (manager) manager->AddNewStocker(o);
        });
        spotSpawned->OnSomeoneDied.Add([this](engine::GameObject* o) {
            if (manager) manager->AddNewPlacingZoneFromGroceryPlace(o);
        });
    }

    ItemTemplate& ItemOf(ItemType* kind) { return kind == apple ? appleItem : pearItem; }

    StockerJobManager* MakeManager() {
        engine::GameObject* o = world.CreateObject("StockerJobManager");
        manager = o->AddComponent<StockerJobManager>();
        return manager;
    }

    /// A 3 x 2 x 3 m trigger child at `local` whose relay calls enter / exit with the contact.
    ColliderTriggerEvent* MakeTrigger(engine::GameObject* parent, glm::vec3 local, glm::vec3 size = {3, 2, 3}) {
        engine::GameObject* o = world.CreateObjectQuiet("Trigger", parent);
        o->transform().SetLocalPosition(local);
        return testutil::AddTriggerRelay(o, size);
    }

    /// A bed of one spot whose items are ready `spawnTime` seconds after start and after
    /// each hand-out; it announces itself on the beds' channel.
    GivingZone* MakeBed(const std::string& name, ItemType* kind, glm::vec3 at, float spawnTime = 0.5f,
                        bool announce = true) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        auto* bed = o->AddComponent<GivingZone>();
        bed->useGrowing = false;
        bed->spawnTimeBetweenItems = spawnTime;
        bed->spawnRadius = 1.0f;
        bed->width = 3;
        bed->cellSize = 0.3f;
        bed->tweenSettingsValue = tuning;
        bed->itemToGive = &ItemOf(kind);
        bed->OnGivingZoneAdded = announce ? bedAdded : nullptr;
        testutil::BindTrigger(MakeTrigger(o, {0, 0, 0}), bed);
        world.Wake(o);
        return bed;
    }

    /// A shelf of `slots` slots holding `stock` items, whose trigger and trigger spot lie
    /// 2 m in front of it (+z) and whose taker spot lies 2 m behind it; with its shopping spot
    /// (announced on the spots' channel) unless `withSpot` is false.
    PlacingZone* MakeShelf(const std::string& name, ItemType* kind, glm::vec3 at, int slots, int stock = 0,
                           bool withSpot = true) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        auto* shelf = o->AddComponent<PlacingZone>();
        shelf->acceptableItem = &ItemOf(kind);
        shelf->tweenSettingsValue = tuning;
        shelf->width = slots;
        shelf->cellSize = 0.3f;
        engine::GameObject* takerSpot = world.CreateObjectQuiet("TakerSpot", o);
        takerSpot->transform().SetLocalPosition({0, 0, -2});
        shelf->takerSpot = &takerSpot->transform();
        engine::GameObject* triggerSpot = world.CreateObjectQuiet("TriggerSpot", o);
        triggerSpot->transform().SetLocalPosition({0, 0, 2});
        shelf->triggerSpot = &triggerSpot->transform();
        if (stock > 0) SetField(shelf, "OccupiedSlots", stock);
        testutil::BindTrigger(MakeTrigger(o, {0, 0, 2}), shelf);
        world.Wake(o);
        if (withSpot) {
            engine::GameObject* spotObject = world.CreateObjectQuiet(name + "Spot");
            spotObject->transform().SetPosition(at + glm::vec3(0, 0, -3));
            auto* spot = spotObject->AddComponent<GroceryPlace>();
            spot->myPlacingZone = shelf;
            spot->registerQueuePositions = {{0, 0, 0}};
            spot->OnGroceryPlaceSpawned = spotSpawned;
            world.Wake(spotObject);
        }
        return shelf;
    }

    /// The trash can, its trigger spot 1 m in front of it (+z).
    Trashcan* MakeTrashcan(glm::vec3 at) {
        engine::GameObject* o = world.CreateObjectQuiet("Trashcan");
        o->transform().SetPosition(at);
        auto* can = o->AddComponent<Trashcan>();
        can->compostUsed = compostUsed;
        can->tweenSettingsValue = tuning;
        engine::GameObject* spot = world.CreateObjectQuiet("TriggerSpot", o);
        spot->transform().SetLocalPosition({0, 0, 1});
        can->triggerSpot = &spot->transform();
        testutil::BindTrigger(MakeTrigger(o, {0, 0, 0}), can);
        world.Wake(o);
        return can;
    }

    /// A field whose own trigger covers `size` around `at`.
    Field* MakeField(const std::string& name, glm::vec3 at, glm::vec3 size) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        testutil::AddTriggerBox(o, size);
        auto* field = o->AddComponent<Field>();
        field->OnFieldAdded = world.assets().Create<GameEvent>(name + "Added");
        world.Wake(o);
        return field;
    }

    struct StockerSetup {
        int capacity = 10;
        float timeToTakeItems = 30;
        int maxAmountOfPlacesToWork = 2;
        float speed = 6;  // normal walking speed, m/s
        float reducedSpeed = 2;
    };

    /// A stocker as the worker template has it: agent, animator, collider, carrier, walk,
    /// the stocker (announcing itself), and a hidden sickle. It starts at once.
    Stocker* MakeStocker(glm::vec3 at, StockerSetup setup) {
        ++made;
        auto* capacity = world.assets().Create<IntValue>("StockerCapacity" + std::to_string(made));
        capacity->defaultValue = setup.capacity;
        world.assets().Use(capacity);
        engine::GameObject* o = world.CreateObjectQuiet("Stocker" + std::to_string(made));
        o->transform().SetPosition(at);
        auto* agent = o->AddComponent<engine::NavMeshAgent>();
        agent->speed = setup.speed;
        agent->angularSpeed = 720;
        agent->acceleration = 40;
        agent->radius = 0.3f;
        auto* animator = o->AddComponent<engine::Animator>();
        o->AddComponent<engine::SphereCollider>()->radius = 0.3f;
        auto* carrier = o->AddComponent<ItemCarrier>();
        carrier->itemToCarryStartPlace = {0, 1, 0};
        carrier->itemToCarryOffset = 0.3f;
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        carrier->itemsParent = &o->transform();
        auto* walk = o->AddComponent<CustomerWalk>();
        walk->animator = animator;
        walk->normalWalkSpeed = setup.speed;
        walk->reducedWalkSpeed = setup.reducedSpeed;
        engine::GameObject* sickle = world.CreateObjectQuiet("Sickle", o);
        sickle->SetActive(false);
        auto* stocker = o->AddComponent<Stocker>();
        stocker->myItemCarrier = carrier;
        stocker->customerWalkScript = walk;
        stocker->animator = animator;
        stocker->sickleObj = sickle;
        stocker->maxAmountOfPlacesToWork = setup.maxAmountOfPlacesToWork;
        stocker->timeToTakeItems = setup.timeToTakeItems;
        stocker->OnNewStockerAdded = stockerAdded;
        stockers.emplace_back(stocker);
        world.Wake(o);
        world.Frame(kFrame);  // its Start
        return stocker;
    }
    Stocker* MakeStocker(glm::vec3 at) { return MakeStocker(at, StockerSetup{}); }

    /// A giver standing in the shelf's trigger with n items of its kind: stocks it as the
    /// player would, then walks away.
    void StockByHand(PlacingZone* shelf, ItemType* kind, int n) {
        engine::GameObject* o = world.CreateObject("Helper");
        o->transform().SetPosition(shelf->GetTriggerSpotPos());
        auto* giver = o->AddComponent<TestGiver>();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* item =
                world.Instantiate(ItemOf(kind), o->transform().position(), glm::quat(1, 0, 0, 0));
            giver->items.emplace_back(item->GetComponent<Item>());
        }
        shelf->TriggerEntered(&o->transform());
        EXPECT_TRUE(RunUntil([&] { return giver->finishedGiving > 0; }, 10.0));
        shelf->TriggerExited(&o->transform());
        world.Destroy(o);
    }

    /// A shopper at the shelf's taker spot who buys n items, as a queue's front customer does.
    void Buy(PlacingZone* shelf, ItemType* kind, int n) {
        auto* capacity = world.assets().Create<IntValue>("ShopperCapacity" + std::to_string(++made));
        capacity->defaultValue = n;
        world.assets().Use(capacity);
        engine::GameObject* o = world.CreateObjectQuiet("Shopper");
        o->transform().SetPosition(shelf->GetTakerSpotPos());
        auto* carrier = o->AddComponent<ItemCarrier>();
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        carrier->itemsParent = &o->transform();
        auto* shopper = o->AddComponent<TestShopper>();
        shopper->kind = kind;
        world.Wake(o);
        shelf->AssignTakerThatWillCome(shopper);
        EXPECT_TRUE(RunUntil([&] { return carrier->FreeCarryingSlots() == 0; }, 5.0));
        world.Advance(kTake + 2 * kFrame);
        world.Destroy(o);
        world.Frame(kFrame);
    }

    /// Runs frames until pred holds (true) or maxSeconds of game time have passed (false).
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds) {
        const double end = world.time() + maxSeconds;
        while (!pred()) {
            if (world.time() >= end) return false;
            world.Frame(kFrame);
        }
        return true;
    }
};

inline int Carried(const Stocker* s) { return s->myItemCarrier->AmountOfCarryingItems(); }
inline bool Idle(const Stocker* s) {
    return !s->IsGoingToTakeItems() && !s->IsGoingToPlaceItems() && !s->IsGoingToTrashItems();
}
inline int WarningsSaying(const std::string& text) {
    int n = 0;
    for (const auto& e : engine::Log::Get().Entries())
        n += e.level == engine::LogEntry::Level::Warning && e.message == text;
    return n;
}

}  // namespace stockertest
