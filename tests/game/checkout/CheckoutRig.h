// A small checkout built in code for the checkout suite: walkable ground, the registers
// manager wired to the registers' channel, a task giver with one task, the exit, the player,
// and registers with their money piles, spots and trigger relays as a scene wires them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/ObjectPool.h"
#include "tests/common/GameRig.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Managers/Cashier.h"
#include "_01_Scripts/Managers/CustomerExit.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"
#include "_01_Scripts/Managers/RegistersManager.h"

namespace checkout_test {

using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Characters::CustomerWalk;
using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;
using farm::_01_Scripts::Gameplay::ColliderTriggerEvent;
using farm::_01_Scripts::Gameplay::CustomerTask;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Gameplay::Register;
using farm::_01_Scripts::Managers::Cashier;
using farm::_01_Scripts::Managers::CustomerExit;
using farm::_01_Scripts::Managers::CustomerTaskGiver;
using farm::_01_Scripts::Managers::RegistersManager;
using farm::DataSystem::GameEvent;

constexpr double kFrame = engine::World::kHeadlessFrame;
constexpr float kFlight = 0.5f;     // moneyFlyDuration
constexpr float kPayDelay = 0.5f;   // customerWaitTimeToGiveMoney
constexpr float kGiveDelay = 0.2f;  // givingMoneyBaseDelay
constexpr int kSpeedUp = 10;        // moneySpeedUpPercent

template <class T>
T* Attach(engine::GameObject* o) {
    return static_cast<T*>(o->AttachQuiet(std::make_unique<T>()));
}

using testutil::NoteTemplate;

/// A customer as the game's template has it: agent, collider, carrier, walk, customer, bubble.
class CustomerTemplate final : public engine::ObjectTemplate {
public:
    const std::string& TemplateName() const override { return name_; }
    engine::GameObject* Build(engine::World& world, engine::GameObject* parent) const override {
        engine::GameObject* o = world.CreateObjectQuiet("Customer", parent);
        auto* agent = Attach<engine::NavMeshAgent>(o);
        agent->speed = 4;
        agent->angularSpeed = 720;
        agent->radius = 0.3f;
        Attach<engine::CapsuleCollider>(o)->radius = 0.3f;
        auto* carrier = Attach<ItemCarrier>(o);
        carrier->itemsParent = &o->transform();
        auto* walk = Attach<CustomerWalk>(o);
        auto* customer = Attach<Customer>(o);
        customer->taskCanvas = world.CreateObjectQuiet("TaskCanvas", o);
        customer->myItemCarrier = carrier;
        customer->myWalkScript = walk;
        return o;
    }

private:
    std::string name_ = "Customer";
};

/// One register with its pile. The register stands at `at` facing +z; its queue runs toward
/// -z from its customer spot, 1.5 m apart; the cashier spot is 2 m behind the counter; the pile
/// sits 2 m to the side with a 1.6 m player trigger.
struct Checkout {
    Register* reg = nullptr;
    MoneyStack* pile = nullptr;
    engine::GameObject* customerSpot = nullptr;
    engine::GameObject* cashierSpot = nullptr;
    engine::GameObject* playerTrigger = nullptr;
    int doneRaised = 0;

    glm::vec3 QueuePosition(int i) const {
        return reg->transform().TransformPoint(reg->registerQueuePositions[static_cast<size_t>(i)]);
    }
    std::vector<Customer*> Queue() const {
        std::vector<Customer*> out;
        for (const auto& c : reg->_customersInQueue) out.push_back(c.Get());
        return out;
    }
};

/// The store around the checkouts.
struct Store {
    engine::World world;
    TweenSettingsValue* tuning;
    IntValue* playerMoney;
    IntValue* amountInStore;
    ItemType* kind;
    CustomerTask* task;
    GameEvent* registerSpawned;
    NoteTemplate note;
    CustomerTemplate customerTemplate;
    RegistersManager* registers = nullptr;
    CustomerTaskGiver* giver = nullptr;
    Player* player = nullptr;
    CustomerExit* exit = nullptr;

    /// Customers need `need` items of a task worth `worth` each.
    explicit Store(int need = 3, int worth = 4)
        : tuning(world.assets().Create<TweenSettingsValue>("Tuning")),
          playerMoney(world.assets().Create<IntValue>("PlayerMoney")),
          amountInStore(world.assets().Create<IntValue>("CustomerAmountInStore")),
          kind(world.assets().Create<ItemType>("Apple")),
          task(world.assets().Create<CustomerTask>("AppleTask")),
          registerSpawned(world.assets().Create<GameEvent>("OnRegisterSpawned")) {
        farm::RegisterGameTypes();
        tuning->moneyFlyDuration = kFlight;
        tuning->moneyFlyEase = engine::Ease::Linear;
        tuning->itemPlacingRotationDuration = 0.2f;
        tuning->moneySpeedUpPercent = kSpeedUp;
        task->itemType = kind;
        task->taskIcon = "AppleIcon";
        task->taskMinValue = need;
        task->taskMaxValue = need;
        task->taskWorth = worth;

        testutil::AddWalkableGround(world, 60);

        engine::GameObject* managers = world.CreateObjectQuiet("Managers");
        giver = managers->AddComponent<CustomerTaskGiver>();
        giver->possibleTasks = {task};
        giver->tasksInUse = {task};
        registers = managers->AddComponent<RegistersManager>();
        registers->registerSprite = "RegisterIcon";
        world.Wake(managers);
        // What the scene's relay of the registers' channel does.
        registerSpawned->OnSomeoneDied.Add([this](engine::GameObject* o) { registers->AddNewRegister(o); });

        engine::GameObject* exitObject = world.CreateObjectQuiet("Exit");
        exitObject->transform().SetPosition({0, 0, -25});
        testutil::AddTriggerBox(exitObject, {2, 2, 2});
        exit = exitObject->AddComponent<CustomerExit>();
        exit->customerAmountInStore = amountInStore;
        world.Wake(exitObject);

        engine::GameObject* playerObject = world.CreateObjectQuiet("Player");
        playerObject->SetTag("Player");
        playerObject->transform().SetPosition({20, 0, 20});
        Attach<engine::CapsuleCollider>(playerObject)->radius = 0.3f;
        player = Attach<Player>(playerObject);
        player->playerMoney = playerMoney;
        world.Wake(playerObject);
        world.Frame(kFrame);
    }

    engine::Stats& stats() { return world.Service<engine::Stats>(); }
    engine::ObjectPool& pool() { return world.Service<engine::ObjectPool>(); }

    /// A register at `at` turned by `yaw` degrees, with `queueLength` positions and a pile of
    /// width x depth x height slots. The customer spot starts shown, as a scene may leave it.
    Checkout MakeCheckout(const std::string& name, glm::vec3 at, int queueLength, int width = 2, int depth = 2,
                          int height = 3, float yaw = 0) {
        Checkout c;
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        o->transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        c.reg = o->AddComponent<Register>();
        c.customerSpot = world.CreateObjectQuiet("CustomerSpot", o);
        c.customerSpot->transform().SetLocalPosition({0, 0, -1});
        auto* customerRelay = testutil::AddTriggerRelay(c.customerSpot, {1.6f, 2, 1.6f});
        c.cashierSpot = world.CreateObjectQuiet("CashierSpot", o);
        c.cashierSpot->transform().SetLocalPosition({0, 0, 2});
        c.cashierSpot->transform().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
        auto* cashierRelay = testutil::AddTriggerRelay(c.cashierSpot, {1.2f, 2, 1.2f});
        c.reg->customerTriggerSpot = &c.customerSpot->transform();
        c.reg->cashierTriggerSpot = &c.cashierSpot->transform();
        for (int i = 0; i < queueLength; ++i)
            c.reg->registerQueuePositions.push_back({0, 0, -1 - 1.5f * static_cast<float>(i)});
        c.reg->OnRegisterSpawned = registerSpawned;

        engine::GameObject* pileObject = world.CreateObjectQuiet("MoneyStack", o);
        pileObject->transform().SetLocalPosition({3, 0, 1});
        c.pile = pileObject->AddComponent<MoneyStack>();
        c.pile->width = width;
        c.pile->depth = depth;
        c.pile->height = height;
        c.pile->cellSize = 0.3f;
        c.pile->heightSpacing = 0.05f;
        c.pile->layerOffsets.assign(static_cast<size_t>(std::max(0, height)), glm::vec3(0));
        c.pile->tweenSettingsValue = tuning;
        c.pile->moneyModel = &note;
        c.pile->customerWaitTimeToGiveMoney = kPayDelay;
        c.pile->givingMoneyBaseDelay = kGiveDelay;
        c.playerTrigger = world.CreateObjectQuiet("PlayerTrigger", pileObject);
        auto* playerRelay = testutil::AddTriggerRelay(c.playerTrigger, {1.6f, 2, 1.6f});

        // The scene's bindings.
        testutil::BindTrigger(cashierRelay, c.reg, &Register::TriggerEnterCashier, &Register::TriggerExitCashier);
        testutil::BindTrigger(customerRelay, c.pile, &MoneyStack::TriggerEnterCustomer,
                              &MoneyStack::TriggerExitCustomer);
        testutil::BindTrigger(playerRelay, c.pile, &MoneyStack::TriggerEnterPlayer, &MoneyStack::TriggerExitPlayer);
        world.Wake(o);
        // Bound after waking: the counter is kept in the test's Checkout value.
        return c;
    }

    /// Binds the pile's OnCustomerIsDone as the scene does, counting raises in *raised.
    void BindDone(Checkout& c, int* raised = nullptr) {
        Register* reg = c.reg;
        c.pile->OnCustomerIsDone.listeners.Add([reg, raised] {
            if (raised) ++*raised;
            reg->RemoveFirstCustomer();
            reg->UpdateWaitingQueue();
        });
    }

    /// A started customer at `at` (its task drawn).
    Customer* MakeCustomer(glm::vec3 at = {0, 0, -15}) {
        engine::GameObject* o = world.Instantiate(customerTemplate, at, glm::quat(1, 0, 0, 0));
        world.Frame(kFrame);
        return o ? o->GetComponent<Customer>() : nullptr;
    }

    /// Hands the customer every item of its task (slots reserved as a shelf does), which
    /// completes it and sends it to the registers manager.
    static void CompleteTask(Customer* c) { c->IncreaseAmountOfCarriedItems(c->TaskNeedAmount()); }

    /// A cashier worker with its own walk at `at`.
    Cashier* MakeCashier(const std::string& name, glm::vec3 at) {
        engine::GameObject* o = world.CreateObjectQuiet(name);
        o->transform().SetPosition(at);
        auto* agent = o->AddComponent<engine::NavMeshAgent>();
        agent->speed = 4;
        agent->angularSpeed = 720;
        agent->radius = 0.3f;
        o->AddComponent<engine::CapsuleCollider>()->radius = 0.3f;
        auto* walk = o->AddComponent<CustomerWalk>();
        auto* cashier = o->AddComponent<Cashier>();
        cashier->myWalkScript = walk;
        world.Wake(o);
        return cashier;
    }

    void PutPlayerAt(glm::vec3 at) { player->transform().SetPosition(at); }

    /// Runs frames until pred holds (true) or maxSeconds of game time have passed (false).
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds) {
        const double end = world.time() + maxSeconds - 1e-9;
        while (!pred()) {
            if (world.time() >= end) return false;
            world.Frame(kFrame);
        }
        return true;
    }
    /// Runs `seconds` of frames, calling each(frameTime) after every frame.
    void Run(double seconds, const std::function<void()>& each = nullptr) {
        const auto frames = static_cast<long>(seconds * 60.0 + 0.5);
        for (long i = 0; i < frames; ++i) {
            world.Frame(kFrame);
            if (each) each();
        }
    }
};

}  // namespace checkout_test
