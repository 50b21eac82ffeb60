// Checkout loaded as content: two registers wired by name as a scene wires them, one worked
// by a hired cashier and one manned by the player who also walks the piles, customers coming and
// going for a few minutes of game time, and the money balance checked on every frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"

#include "CheckoutRig.h"

using namespace checkout_test;
using engine::Json;

namespace {

// Plain, case-sensitive text substitution. The search resumes after the inserted text, so a
// replacement that contains the searched word is not expanded again. The searched word must not be
// empty, since an empty one matches everywhere and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A customer needs at most 3 items worth 3 each and so owes at most 9 notes, which fit an empty
// pile of 2 x 2 x 3 = 12 slots. A debt above 12 would never fit, and that customer would wait at
// the front for good.
const char* kAssets = R"({"assets": [
    {"name": "Tuning", "type": "TweenSettingsValue", "moneyFlyDuration": 0.4, "itemPlacingRotationDuration": 0.2,
     "moneySpeedUpPercent": 10},
    {"name": "PlayerMoney", "type": "IntValue"},
    {"name": "CustomerAmountInStore", "type": "IntValue"},
    {"name": "OnRegisterSpawned", "type": "GameEvent"},
    {"name": "Apple", "type": "ItemType"},
    {"name": "AppleTask", "type": "CustomerTask", "itemType": {"asset": "Apple"}, "taskIcon": "AppleIcon",
     "taskMinValue": 1, "taskMaxValue": 3, "taskWorth": 3}
]})";

// Object references are paths that start at the template's own root, so renaming "Customer" or
// "Bubble" means changing each path that mentions it.
const char* kTemplates = R"({"templates": [
    {"name": "Note"},
    {"name": "Customer", "components": [
        {"type": "NavMeshAgent", "speed": 4, "angularSpeed": 720, "radius": 0.3},
        {"type": "CapsuleCollider", "radius": 0.3},
        {"type": "ItemCarrier", "itemsParent": {"object": "Customer"}},
        {"type": "CustomerWalk"},
        {"type": "Customer", "taskCanvas": {"object": "Customer/Bubble"},
         "myItemCarrier": {"component": "Customer", "type": "ItemCarrier"},
         "myWalkScript": {"component": "Customer", "type": "CustomerWalk"}}],
     "children": [{"name": "Bubble"}]}
]})";

// One register with its spots and pile; NAME and X are filled in.
const char* kRegister = R"({"name": "NAME", "position": [X, 0, 0], "components": [
    {"type": "Register", "customerTriggerSpot": {"object": "NAME/CustomerSpot"},
     "cashierTriggerSpot": {"object": "NAME/CashierSpot"},
     "registerQueuePositions": [[0, 0, -1], [0, 0, -2.5], [0, 0, -4], [0, 0, -5.5]],
     "OnRegisterSpawned": {"asset": "OnRegisterSpawned"}}],
  "children": [
    {"name": "CustomerSpot", "position": [0, 0, -1], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1.6, 2, 1.6]},
        {"type": "ColliderTriggerEvent",
         "triggerEntered": [{"object": "NAME/MoneyStack", "component": "MoneyStack", "method": "TriggerEnterCustomer"}],
         "triggerExited": [{"object": "NAME/MoneyStack", "component": "MoneyStack", "method": "TriggerExitCustomer"}]}]},
    {"name": "CashierSpot", "position": [0, 0, 2], "rotation": [0, 180, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1.2, 2, 1.2]},
        {"type": "ColliderTriggerEvent",
         "triggerEntered": [{"object": "NAME", "component": "Register", "method": "TriggerEnterCashier"}],
         "triggerExited": [{"object": "NAME", "component": "Register", "method": "TriggerExitCashier"}]}]},
    {"name": "MoneyStack", "position": [3, 0, 1], "components": [
        {"type": "MoneyStack", "width": 2, "depth": 2, "height": 3, "cellSize": 0.3, "heightSpacing": 0.05,
         "layerOffsets": [[0, 0, 0], [0, 0, 0], [0, 0, 0]], "tweenSettingsValue": {"asset": "Tuning"},
         "moneyModel": {"template": "Note"}, "customerWaitTimeToGiveMoney": 0.5, "givingMoneyBaseDelay": 0.2,
         "OnCustomerIsDone": [{"object": "NAME", "component": "Register", "method": "RemoveFirstCustomer"},
                              {"object": "NAME", "component": "Register", "method": "UpdateWaitingQueue"}]}],
     "children": [
        {"name": "PlayerTrigger", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [1.6, 2, 1.6]},
            {"type": "ColliderTriggerEvent",
             "triggerEntered": [{"object": "NAME/MoneyStack", "component": "MoneyStack", "method": "TriggerEnterPlayer"}],
             "triggerExited": [{"object": "NAME/MoneyStack", "component": "MoneyStack", "method": "TriggerExitPlayer"}]}]}]}
  ]})";

// Not valid JSON as it stands: the two bare REGISTER words are placeholders that must be replaced
// before parsing.
const char* kScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavSurface", "size": [60, 1, 60]}]},
    {"name": "Managers", "components": [
        {"type": "RegistersManager", "registerSprite": "RegisterIcon"},
        {"type": "CustomerTaskGiver", "possibleTasks": [{"asset": "AppleTask"}], "tasksInUse": [{"asset": "AppleTask"}]},
        {"type": "GameEventListeners", "Event": {"asset": "OnRegisterSpawned"},
         "OnRaiseSceneObject": [{"object": "Managers", "component": "RegistersManager", "method": "AddNewRegister"}]}]},
    {"name": "Exit", "position": [0, 0, -25], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "CustomerExit", "customerAmountInStore": {"asset": "CustomerAmountInStore"}}]},
    {"name": "Player", "tag": "Player", "position": [20, 0, 20], "components": [
        {"type": "CapsuleCollider", "radius": 0.3},
        {"type": "Player", "playerMoney": {"asset": "PlayerMoney"}}]},
    {"name": "Cashier", "position": [10, 0, -6], "components": [
        {"type": "NavMeshAgent", "speed": 4, "angularSpeed": 720, "radius": 0.3},
        {"type": "CapsuleCollider", "radius": 0.3},
        {"type": "CustomerWalk"},
        {"type": "Cashier", "myWalkScript": {"component": "Cashier", "type": "CustomerWalk"}}]},
    REGISTER1,
    REGISTER2
]})";

// Fills the register text in twice and puts the results into the scene. As every capital X becomes
// the position, no other capital X may appear in the register text, nor in the names given to it.
// The registers stand at x = -6 and x = 6, which puts their piles at x = -3 and x = 9.
Json SceneJson() {
    std::string scene = kScene;
    scene = Replace(scene, "REGISTER1", Replace(Replace(kRegister, "NAME", "Register1"), "X", "-6"));
    scene = Replace(scene, "REGISTER2", Replace(Replace(kRegister, "NAME", "Register2"), "X", "6"));
    return Json::parse(scene);
}

}  // namespace

TEST(CheckoutScene, CustomersComeAndPayForMinutesAndNoMoneyIsLostOrMade) {
    // Has to come before the content is loaded, because the JSON refers to the game's component
    // and asset types by name.
    farm::RegisterGameTypes();
    engine::World world;
    world.Service<engine::NavService>();  // builds the walkable mesh when the scene loads
    std::string error;
    auto& content = world.Service<engine::Content>();
    // The scene list holds only "Checkout", which is the scene loaded by index 0 below.
    ASSERT_TRUE(content.LoadJson({{"assets/checkout.json", Json::parse(kAssets)}},
                                 {{"templates/checkout.json", Json::parse(kTemplates)}},
                                 {{"scenes/Checkout.json", SceneJson()}}, {"Checkout"}, &error))
        << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    world.Frame(kFrame);

    auto* manager = world.FindObjectOfType<RegistersManager>();
    auto* pile1 = world.FindByPath("Register1/MoneyStack")->GetComponent<MoneyStack>();
    auto* pile2 = world.FindByPath("Register2/MoneyStack")->GetComponent<MoneyStack>();
    auto* reg1 = world.FindByPath("Register1")->GetComponent<Register>();
    auto* reg2 = world.FindByPath("Register2")->GetComponent<Register>();
    auto* playerMoney = world.assets().Find<IntValue>("PlayerMoney");
    auto* inStore = world.assets().Find<IntValue>("CustomerAmountInStore");
    engine::Transform& player = world.FindByPath("Player")->transform();
    const engine::ObjectTemplate* customerTemplate = content.FindTemplate("Customer");
    ASSERT_TRUE(manager && pile1 && pile2 && reg1 && reg2 && playerMoney && customerTemplate);
    ASSERT_EQ(manager->registers.size(), 2u) << "both registers announced themselves through the relay";
    // The order matters later: the hired cashier takes the first register announced, which leaves
    // the second for the player to man.
    EXPECT_EQ(manager->registers[0].Get(), reg1);

    auto& stats = world.Service<engine::Stats>();
    // The ship only serves as the place the reward's notes fly from.
    engine::GameObject* ship = world.CreateObject("Ship");
    ship->transform().SetPosition({14, 0, 10});
    // Money laid into piles by anyone but customers. The balance needs it on the paid side,
    // because those notes are collected like the rest.
    long long otherPayments = 0;
    int spawned = 0, unbalancedFrames = 0;
    size_t maxWaiting = 0;
    long long owedByCustomers = 0;
    // When each customer finishes shopping, with a reference that is looked up again at that
    // moment instead of a raw pointer kept across frames.
    std::vector<std::pair<double, engine::Ref<Customer>>> toComplete;
    // World positions, read once because registers and piles stay put. This spot is at x = 6 and
    // its pile at x = 9, far enough apart that the player touches only one trigger at a time.
    const glm::vec3 cashierSpot2 = world.FindByPath("Register2/CashierSpot")->transform().position();
    const glm::vec3 pileAt1 = pile1->transform().position(), pileAt2 = pile2->transform().position();
    const glm::vec3 away{20, 0, 20};

    // Each unit paid must be found in exactly one place. A note moves from pending to in flight,
    // then onto the pile, into flight again and finally to collected, so a note counted twice or
    // missed between two steps breaks the equality on that frame.
    auto balanced = [&] {
        const long long paid = stats.Get("moneyPaidByCustomers") + otherPayments;
        const long long accounted = stats.Get("moneyCollectedByPlayer") + pile1->MoneyOnPile() + pile2->MoneyOnPile() +
                                    stats.Get("moneyInFlight") + stats.Get("notesDropped") + pile1->PendingNotes() +
                                    pile2->PendingNotes();
        return paid == accounted;
    };
    // One step of the run: advances the world, samples the balance and the number of waiting
    // customers, then finishes the shopping of customers that are due. The main loop and the
    // closing rounds both go through it, so no frame escapes the balance check.
    auto frame = [&] {
        world.Frame(kFrame);
        // Counted instead of asserted here, so a lasting imbalance gives one failure with its
        // length in frames.
        if (!balanced()) ++unbalancedFrames;
        maxWaiting = std::max(maxWaiting, manager->customersWaitingForRegister.size());
        const double now = world.time();
        for (auto& [due, customer] : toComplete) {
            if (due < 0 || now < due) continue;
            // Marks the entry as handled, since entries are never erased. Without it the customer
            // would be completed again and its debt added on every later frame.
            due = -1;
            if (Customer* c = customer.Get()) {
                Store::CompleteTask(c);
                owedByCustomers += c->AmountOfMoneyToGive();
            }
        }
    };

    // 45 s of customers, one every 1.5 s, each done shopping half a second after it appears;
    // the player mans register 2 and walks both piles; a reward is laid into pile 2 meanwhile.
    const double start = world.time();
    // Advanced in fixed steps of 1.5 s, so a late frame does not delay the customers after it.
    // Spawns fall at 0, 1.5 and so on up to 43.5 s, which makes 30.
    double nextSpawn = start;
    bool rewardPaid = false;
    // Customers come only in the first 45 s; the other 105 s are there to work off the queues.
    while (world.time() - start < 150) {
        const double t = world.time() - start;
        // The small tolerance absorbs rounding in the summed frame times, which could otherwise
        // push a spawn one frame later.
        if (t < 45 && world.time() >= nextSpawn - 1e-9) {
            // Start positions cycle through x = -2 to 2, so customers in a row do not appear
            // inside each other: number 7 gets 7 % 5 - 2 = 0.
            engine::GameObject* o = world.Instantiate(*customerTemplate, {static_cast<float>(spawned % 5) - 2, 0, -15},
                                                      glm::quat(1, 0, 0, 0));
            ASSERT_NE(o, nullptr);
            inStore->AddAmount(1);
            ++spawned;
            // The half second gives the customer frames in which to start and draw its task before
            // that task is completed.
            toComplete.emplace_back(world.time() + 0.5, o->GetComponent<Customer>());
            nextSpawn += 1.5;
        }
        if (!rewardPaid && t >= 20) {
            rewardPaid = true;
            // Raised in the same step as the payment, before the next frame checks the balance;
            // otherwise the seven notes would look like money made from nothing.
            otherPayments += 7;
            stats.Add("shipRewardsPaid", 7);
            pile2->AddMoney(7, &ship->transform(), [] {});
        }
        // A ten-second round: 4 s at register 2, 2 s at each pile, 2 s away. At t = 27.5 the phase
        // is 7.5, so the player stands in pile 2. Register 2 is unmanned for 6 s of each round,
        // which helps queues to build up.
        const double phase = std::fmod(t, 10.0);
        player.SetPosition(phase < 4 ? cashierSpot2 : phase < 6 ? pileAt1 : phase < 8 ? pileAt2 : away);
        frame();
    }
    // Nobody comes any more: a last round of both piles, then everything must have settled.
    player.SetPosition(pileAt1);
    // At 60 frames a second this is 5 s. Even a full pile of 12 notes, given 0.2 s apart without
    // any speed-up, needs only about 2.4 s plus the 0.4 s flight.
    for (int i = 0; i < 300; ++i) frame();
    player.SetPosition(pileAt2);
    for (int i = 0; i < 300; ++i) frame();
    player.SetPosition(away);
    // Two more seconds away from the piles let notes still flying to the player land before the
    // totals are read.
    for (int i = 0; i < 120; ++i) frame();

    EXPECT_EQ(unbalancedFrames, 0) << "money paid = collected + on piles + in flight + dropped + still to come";
    EXPECT_EQ(spawned, 30);
    EXPECT_GT(maxWaiting, 0u) << "the run is busy enough for customers to wait for a register";
    EXPECT_EQ(stats.Get("customersExited"), spawned) << "every customer paid and left";
    EXPECT_EQ(inStore->Value, 0);
    EXPECT_TRUE(manager->customersWaitingForRegister.empty());
    EXPECT_TRUE(reg1->_customersInQueue.empty() && reg2->_customersInQueue.empty());
    // The frame balance cannot see this: a customer paying twice would raise both of its sides
    // equally. Only the debts summed on completion reveal it.
    EXPECT_EQ(stats.Get("moneyPaidByCustomers"), owedByCustomers) << "each customer paid its worth once";
    EXPECT_GT(owedByCustomers, 0);
    EXPECT_EQ(stats.Get("moneyCollectedByPlayer"), owedByCustomers + otherPayments);
    EXPECT_EQ(playerMoney->Value, owedByCustomers + otherPayments);
    EXPECT_EQ(pile1->MoneyOnPile() + pile2->MoneyOnPile(), 0);
    EXPECT_EQ(stats.Get("moneyInFlight"), 0);
    EXPECT_EQ(stats.Get("notesDropped"), 0);
    EXPECT_TRUE(reg1->IsBeingWorkedByCashier()) << "the hired cashier took the first register announced";
    EXPECT_FALSE(reg2->IsBeingWorkedByCashier());

    // The state dump lists the piles' state under the names content uses.
    const Json dump = engine::DumpFields(*pile1);
    // All 2 x 2 x 3 slots are free again, so the pile was reset after its last note was taken.
    EXPECT_EQ(dump.at("FreeSlots"), 12);
    EXPECT_EQ(dump.at("_nextPlacingIndex"), 0);
    // The list of notes appears in the dump as its length, hence the comparison with a number.
    EXPECT_EQ(dump.at("_placedMoneyModels"), 0) << "no notes left";
}
