// A small store for the customer suite, built in code: walkable ground, the shared values,
// two kinds with their tasks, the task giver and grocery finder wired to the shopping spots'
// channels, shelves with spots, and a customer template like the game's.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Animator.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/GameDataSystemScripts/Vector3Value.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Managers/CustomerExit.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"
#include "_01_Scripts/Managers/RegistersManager.h"

namespace customertest {

using testutil::ExpectNear;
using testutil::ItemTemplate;
using farm::DataSystem::GameEvent;
using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Characters::CustomerWalk;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::GameDataSystemScripts::Vector3Value;
using farm::_01_Scripts::Gameplay::CustomerTask;
using farm::_01_Scripts::Gameplay::GroceryPlace;
using farm::_01_Scripts::Gameplay::Item;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::Register;
using farm::_01_Scripts::Managers::CustomerExit;
using farm::_01_Scripts::Managers::CustomerGroceryFinder;
using farm::_01_Scripts::Managers::CustomerSpawner;
using farm::_01_Scripts::Managers::CustomerTaskGiver;
using farm::_01_Scripts::Managers::RegistersManager;

// The step for every frame this rig runs itself, so timings measured through RunUntil or
// MakeCustomerWanting come out in multiples of it.
constexpr double kFrame = engine::World::kHeadlessFrame;
// The constructor copies both values into the shared tuning asset, so a test can compare against
// these constants instead of repeating numbers.
constexpr float kReach = 1.0f;  // customerDistanceToTaking, metres
constexpr float kWait = 0.2f;   // customerWaitTimeBeforeTake, seconds

/// Yaw (degrees, 0–360) of a transform's forward.
inline float Yaw(const engine::Transform& t) {
    // x goes first in atan2, so yaw is measured from +z towards +x: forward (0, 0, 1) gives 0 and
    // (1, 0, 0) gives 90. The y part is ignored.
    const glm::vec3 f = t.forward();
    float yaw = glm::degrees(std::atan2(f.x, f.z));
    // atan2 returns -180 to 180. A forward of (-1, 0, 0) gives -90, which becomes 270 here.
    if (yaw < 0) yaw += 360;
    return yaw;
}

/// The customer as the game's template has it: agent, animator, collider, carrier, walk,
/// the customer, and a bubble with an icon and an amount label.
class CustomerTemplate final : public engine::ObjectTemplate {
public:
    // Borrowed assets, filled in by the Store constructor. Build hands the pointers on unchecked,
    // so a template used without a Store passes nulls to the components.
    IntValue* capacity = nullptr;
    TweenSettingsValue* tuning = nullptr;
    Vector3Value* centre = nullptr;
    // Read at every Build, so a test sets these before making a customer; changing them later
    // leaves existing customers as they are.
    float minWait = 1, maxWait = 2, roamingRadius = 4;
    float agentSpeed = 4, angularSpeed = 360;

    // Returned by reference, which is why the name lives in a member and not in a temporary.
    const std::string& TemplateName() const override { return name_; }
    // Builds the whole hierarchy with the quiet calls and never wakes it. Components refer to one
    // another, so all the references below are in place before the object is handed back.
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        engine::GameObject* o = world.CreateObjectQuiet("Customer", parent);
        auto* agent = Attach<engine::NavMeshAgent>(o);
        agent->speed = agentSpeed;
        agent->angularSpeed = angularSpeed;
        agent->radius = 0.3f;
        auto* animator = Attach<engine::Animator>(o);
        Attach<engine::SphereCollider>(o)->radius = 0.3f;
        auto* carrier = Attach<ItemCarrier>(o);
        carrier->maxCarryingCapacity = capacity;
        carrier->tweenSettingsValue = tuning;
        // Carried items are parented to the customer's own root; the rig has no separate holder
        // object.
        carrier->itemsParent = &o->transform();
        auto* walk = Attach<CustomerWalk>(o);
        walk->animator = animator;
        walk->roamingWorldCenter = centre;
        walk->roamingRadius = roamingRadius;
        walk->minWaitTimeBetweenRandomWalks = minWait;
        walk->maxWaitTimeBetweenRandomWalks = maxWait;
        walk->normalWalkSpeed = 3;
        walk->reducedWalkSpeed = 1;
        auto* customer = Attach<Customer>(o);
        // The icon and the label are children of the canvas, so switching the canvas off hides
        // both. Tests can read the bubble's state from the canvas alone.
        engine::GameObject* canvas = world.CreateObjectQuiet("TaskCanvas", o);
        engine::GameObject* image = world.CreateObjectQuiet("Image", canvas);
        engine::GameObject* amount = world.CreateObjectQuiet("Amount", canvas);
        customer->taskCanvas = canvas;
        customer->taskImage = Attach<engine::UIImage>(image);
        customer->taskAmountTxt = Attach<engine::TextLabel>(amount);
        customer->myItemCarrier = carrier;
        customer->myWalkScript = walk;
        return o;
    }

private:
    // Ownership of the new component moves to the object, and the returned pointer is a plain
    // borrow. The downcast is sound because the attached component was created as a T on this same
    // line.
    template <class T>
    static T* Attach(engine::GameObject* o) {
        return static_cast<T*>(o->AttachQuiet(std::make_unique<T>()));
    }
    std::string name_ = "Customer";
};

/// Role double: a giver standing in a shelf's trigger with items of one kind.
using Stocker = testutil::ListGiver;

/// The store: ground of 40 x 40 m around the origin, managers, values and kinds.
struct Store {
    // Must stay the first member. Members are initialised in declaration order and the assets
    // below come from this world; it is also destroyed last, after the templates that point at its
    // assets.
    engine::World world;
    // The asset pointers from here to registerSpawned are borrowed from the world's asset store;
    // nothing here deletes them.
    IntValue* amountInStore;
    IntValue* maxInStore;
    IntValue* capacity;
    BoolValue* onboardDone;
    Vector3Value* centre;
    TweenSettingsValue* tuning;
    ItemType* apple;
    ItemType* pear;
    CustomerTask* appleTask;
    CustomerTask* pearTask;
    GameEvent* spotSpawned;
    GameEvent* spotFree;
    GameEvent* registerSpawned;
    // Declared after apple and pear because their constructors take those pointers. Shelves and
    // spawners keep the addresses of these templates, so a Store must stay where it was built
    // while its world is in use.
    ItemTemplate appleItem;
    ItemTemplate pearItem;
    CustomerTemplate customerTemplate;
    CustomerTaskGiver* giver = nullptr;
    CustomerGroceryFinder* finder = nullptr;
    RegistersManager* registers = nullptr;
    std::vector<std::string> spotFreeRaises;  // object names, in order

    // Creates the assets, then the ground, then the managers, and last the channel listeners.
    // Tests add shelves, registers and customers afterwards, when everything those report to
    // already exists.
    Store()
        : amountInStore(world.assets().Create<IntValue>("CustomerAmountInStore")),
          maxInStore(world.assets().Create<IntValue>("CustomerMaxInStore")),
          capacity(world.assets().Create<IntValue>("CustomerCapacity")),
          onboardDone(world.assets().Create<BoolValue>("OnboardDone")),
          centre(world.assets().Create<Vector3Value>("RoamingCentre")),
          tuning(world.assets().Create<TweenSettingsValue>("Tuning")),
          apple(world.assets().Create<ItemType>("Apple")),
          pear(world.assets().Create<ItemType>("Pear")),
          appleTask(world.assets().Create<CustomerTask>("AppleTask")),
          pearTask(world.assets().Create<CustomerTask>("PearTask")),
          spotSpawned(world.assets().Create<GameEvent>("OnGroceryPlaceSpawned")),
          spotFree(world.assets().Create<GameEvent>("OnGroceryPlaceHasEmptySpot")),
          registerSpawned(world.assets().Create<GameEvent>("OnRegisterSpawned")),
          appleItem("AppleItem", apple),
          pearItem("PearItem", pear) {
        farm::RegisterGameTypes();
        // The store counters and onboardDone get no value here; a test that depends on them sets
        // them itself.
        capacity->defaultValue = 10;
        tuning->customerDistanceToTaking = kReach;
        tuning->customerWaitTimeBeforeTake = kWait;
        tuning->itemTakingPositionDuration = 0.1f;
        // Minimum and maximum are both 2, so the amount range holds a single value and tests can
        // count on it.
        SetTask(appleTask, apple, 2, 2, 5);
        SetTask(pearTask, pear, 2, 2, 7);
        customerTemplate.capacity = capacity;
        customerTemplate.tuning = tuning;
        customerTemplate.centre = centre;

        testutil::AddWalkableGround(world, 40);

        // The three managers share one object and are woken together, after their fields are set.
        engine::GameObject* managers = world.CreateObjectQuiet("Managers");
        giver = managers->AddComponent<CustomerTaskGiver>();
        giver->possibleTasks = {appleTask, pearTask};
        finder = managers->AddComponent<CustomerGroceryFinder>();
        finder->customerMaxInStore = maxInStore;
        registers = managers->AddComponent<RegistersManager>();
        registers->registerSprite = "RegisterIcon";
        world.Wake(managers);

        // What the scene's relays do with the two channels.
        spotSpawned->OnSomeoneDied.Add([this](engine::GameObject* o) {
            // The finder hears of a new place before the giver does, so the place is already
            // registered with it when the task list changes.
            finder->AddNewGroceryPlace(o);
            giver->UpdateTasksListBasedOnGroceryPlaceSpawned(o);
        });
        spotFree->OnSomeoneDied.Add([this](engine::GameObject* o) {
            // Recorded before the finder reacts, so a raise caused by that reaction would still be
            // listed after this one. A raise without an object is kept as an empty name.
            spotFreeRaises.push_back(o ? o->name() : "");
            finder->GroceryPlaceAvailable();
        });
        registerSpawned->OnSomeoneDied.Add([this](engine::GameObject* o) { registers->AddNewRegister(o); });
    }

    void SetTask(CustomerTask* task, ItemType* kind, int min, int max, int worth) {
        task->itemType = kind;
        // Derived from the kind's asset name: Apple gives AppleIcon.
        task->taskIcon = kind->assetName() + "Icon";
        task->taskMinValue = min;
        task->taskMaxValue = max;
        task->taskWorth = worth;
    }

    /// A shelf of `slots` slots with `stock` items and, in front of it (towards -z), a spot
    /// whose queue runs from 1 m in front of the shelf's taker spot away from it, 1.5 m apart.
    GroceryPlace* MakeSpot(const std::string& name, ItemTemplate& item, glm::vec3 at, int queueLength, int slots = 10) {
        // The shelf is completed and woken before the spot that refers to it is created.
        engine::GameObject* shelfObject = world.CreateObjectQuiet(name + "Shelf");
        shelfObject->transform().SetPosition(at);
        auto* shelf = shelfObject->AddComponent<PlacingZone>();
        shelf->acceptableItem = &item;
        shelf->tweenSettingsValue = tuning;
        shelf->width = slots;
        engine::GameObject* takerSpot = world.CreateObjectQuiet("TakerSpot", shelfObject);
        takerSpot->transform().SetLocalPosition({0, 0, -1});
        shelf->takerSpot = &takerSpot->transform();
        world.Wake(shelfObject);

        engine::GameObject* spotObject = world.CreateObjectQuiet(name);
        // The same ground point as the taker spot, since the shelf is not rotated: a shelf at (3,
        // 0, 5) puts both at (3, 0, 4).
        spotObject->transform().SetPosition(at + glm::vec3(0, 0, -1));
        auto* spot = spotObject->AddComponent<GroceryPlace>();
        spot->myPlacingZone = shelf;
        // Offsets along z are -0.3, -1.8, -3.3 and so on. The front place is therefore closer to
        // the taker spot than kReach, while the second is already beyond it.
        for (int i = 0; i < queueLength; ++i)
            spot->registerQueuePositions.push_back({0, 0, -0.3f - 1.5f * static_cast<float>(i)});
        // Both channels are set before Wake, so the place has them from its first moment.
        spot->OnGroceryPlaceSpawned = spotSpawned;
        spot->OnGroceryPlaceHasEmptySpot = spotFree;
        world.Wake(spotObject);
        return spot;
    }

    /// Stocks a started shelf with n items of its kind, as a giver standing in its trigger does.
    void Stock(PlacingZone* shelf, ItemTemplate& item, int n) {
        // The stocker needs no collider, because the shelf's trigger methods are called directly
        // below.
        engine::GameObject* o = world.CreateObject("Stocker");
        o->transform().SetPosition(shelf->transform().position() + glm::vec3(0, 0, 1));
        auto* stocker = o->AddComponent<Stocker>();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* made = world.Instantiate(item, o->transform().position(), glm::quat(1, 0, 0, 0));
            stocker->items.emplace_back(made->GetComponent<Item>());
        }
        shelf->TriggerEntered(&o->transform());
        // Hand-over takes game time, so frames run until the list is empty. With n = 0 that holds
        // at once. A timeout marks the test failed but does not stop it, so the clean-up below
        // still runs.
        EXPECT_TRUE(RunUntil([&] { return stocker->items.empty(); }, 5.0));
        world.Frame(kFrame);  // the last one lands
        world.Frame(kFrame);
        // The shelf is told that the giver has left before the giver is destroyed, so it is not
        // left serving an object that is gone.
        shelf->TriggerExited(&o->transform());
        world.Destroy(o);
    }

    /// A register at `at` whose queue runs towards -z from 1 m in front of it, 1.5 m apart.
    Register* MakeRegister(const std::string& name, glm::vec3 at, int queueLength) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        auto* reg = o->AddComponent<Register>();
        // Customers stand on the -z side and the cashier on the +z side. Both spots are bare
        // transforms without colliders.
        engine::GameObject* customerSpot = world.CreateObjectQuiet("CustomerSpot", o);
        customerSpot->transform().SetLocalPosition({0, 0, -1});
        engine::GameObject* cashierSpot = world.CreateObjectQuiet("CashierSpot", o);
        cashierSpot->transform().SetLocalPosition({0, 0, 1});
        reg->customerTriggerSpot = &customerSpot->transform();
        reg->cashierTriggerSpot = &cashierSpot->transform();
        // Places lie at z = -1, -2.5, -4 and so on; the first coincides with the customer spot.
        for (int i = 0; i < queueLength; ++i)
            reg->registerQueuePositions.push_back({0, 0, -1 - 1.5f * static_cast<float>(i)});
        reg->OnRegisterSpawned = registerSpawned;
        world.Wake(o);
        return reg;
    }

    /// The exit: a 2 m trigger cube at `at`.
    CustomerExit* MakeExit(glm::vec3 at) {
        engine::GameObject* o = world.CreateObjectQuiet("Exit");
        o->transform().SetPosition(at);
        testutil::AddTriggerBox(o, {2, 2, 2});
        auto* exit = o->AddComponent<CustomerExit>();
        // The same counter that MakeSpawner hands to spawners, so exit and spawner work on one
        // number.
        exit->customerAmountInStore = amountInStore;
        world.Wake(o);
        return exit;
    }

    CustomerSpawner* MakeSpawner(glm::vec3 at, float delay) {
        engine::GameObject* o = world.CreateObjectQuiet("Spawner");
        o->transform().SetPosition(at);
        auto* spawner = o->AddComponent<CustomerSpawner>();
        spawner->onboardDone = onboardDone;
        // A pointer to the Store's own template, so changes to customerTemplate also reach
        // customers spawned later.
        spawner->customerToSpawn = &customerTemplate;
        spawner->customerAmountInStore = amountInStore;
        spawner->customerMaxInStore = maxInStore;
        spawner->customerSpawnDelay = delay;
        world.Wake(o);
        return spawner;
    }

    /// A customer that draws `task` (the only one in use while it starts), started.
    Customer* MakeCustomerWanting(CustomerTask* task, glm::vec3 at = {0, 0, -10}) {
        // The list is swapped for a single task and restored afterwards. The restore puts back
        // this copy, so changes made to the list during the frame in between are lost.
        const std::vector<CustomerTask*> inUse = giver->tasksInUse;
        giver->tasksInUse = {task};
        Customer* c = MakeCustomer(at);
        // The customer starts during this frame, so the original list may return only after it.
        world.Frame(kFrame);
        giver->tasksInUse = inUse;
        return c;
    }

    Customer* MakeCustomer(glm::vec3 at = {0, 0, -10}) {
        // The quaternion is written w first, so this is no rotation and the customer faces +z. If
        // instantiation yields nothing the caller gets null.
        engine::GameObject* o = world.Instantiate(customerTemplate, at, glm::quat(1, 0, 0, 0));
        return o ? o->GetComponent<Customer>() : nullptr;
    }

    /// Runs frames until pred holds (true) or maxSeconds of game time have passed (false).
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds) {
        // The limit counts game time, not real time.
        const double end = world.time() + maxSeconds;
        // The condition is tested before the clock, so one that already holds costs no frame, and
        // one that comes true on the last frame still counts. With maxSeconds 0 it is tested once
        // and no frame runs.
        while (!pred()) {
            if (world.time() >= end) return false;
            world.Frame(kFrame);
        }
        return true;
    }
};

}  // namespace customertest
