// The customers' side of a store written as content, wired by relays as a level would be.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Stats.h"
#include "engine/core/content/Content.h"

#include "CustomerRig.h"

using namespace customertest;

namespace {

// Malformed text throws here, so a typo in one of the literals below ends the test at once instead
// of loading part of a store. The last argument lets the literals hold comments.
engine::Json J(const char* text) { return engine::Json::parse(text, nullptr, true, true); }

// The test's sums rest on these values. An equal taskMinValue and taskMaxValue give each customer
// a task of exactly two apples, and a taskWorth of 3 makes that a payment of 6. OnboardDone is
// true, so the spawner starts without being told. The three GameEvent assets are the channels
// through which the shelf spot and the register in kScene reach the managers.
const char* kAssets = R"({"assets": [
    {"name": "CustomerAmountInStore", "type": "IntValue", "resetOnEnable": true},
    {"name": "CustomerMaxInStore", "type": "IntValue", "resetOnEnable": true},
    {"name": "CustomerCapacity", "type": "IntValue", "defaultValue": 10},
    {"name": "OnboardDone", "type": "BoolValue", "defaultValue": true},
    {"name": "RoamingCentre", "type": "Vector3Value", "Value": [0, 0, -4]},
    {"name": "Tuning", "type": "TweenSettingsValue", "customerDistanceToTaking": 1.0,
     "customerWaitTimeBeforeTake": 0.2, "itemTakingPositionDuration": 0.1},
    {"name": "Apple", "type": "ItemType"},
    {"name": "AppleTask", "type": "CustomerTask", "itemType": {"asset": "Apple"}, "taskIcon": "AppleIcon",
     "taskMinValue": 2, "taskMaxValue": 2, "taskWorth": 3},
    {"name": "OnGroceryPlaceSpawned", "type": "GameEvent"},
    {"name": "OnGroceryPlaceHasEmptySpot", "type": "GameEvent"},
    {"name": "OnRegisterSpawned", "type": "GameEvent"}
]})";

// Object references are paths that begin at the template's own root, as in
// "Customer/TaskCanvas/Image", so renaming the root or a child means changing the paths that name
// it. AppleItem carries the same Apple asset that AppleTask asks for, and the shelf names this
// template as its acceptable item.
const char* kTemplates = R"({"templates": [
    {"name": "AppleItem", "components": [{"type": "Item", "myItemType": {"asset": "Apple"}}]},
    {"name": "Customer", "components": [
        {"type": "NavMeshAgent", "speed": 4, "angularSpeed": 360, "radius": 0.3},
        {"type": "Animator"},
        {"type": "SphereCollider", "radius": 0.3},
        {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1, 0], "itemToCarryOffset": 0.3,
         "maxCarryingCapacity": {"asset": "CustomerCapacity"}, "tweenSettingsValue": {"asset": "Tuning"},
         "itemsParent": {"object": "Customer"}},
        {"type": "CustomerWalk", "animator": {"object": "Customer"}, "roamingRadius": 4,
         "roamingWorldCenter": {"asset": "RoamingCentre"}, "minWaitTimeBetweenRandomWalks": 1,
         "maxWaitTimeBetweenRandomWalks": 2, "normalWalkSpeed": 4, "reducedWalkSpeed": 2},
        {"type": "Customer", "taskCanvas": {"object": "Customer/TaskCanvas"},
         "taskImage": {"object": "Customer/TaskCanvas/Image"}, "taskAmountTxt": {"object": "Customer/TaskCanvas/Amount"},
         "myItemCarrier": {"object": "Customer"}, "myWalkScript": {"object": "Customer"}}],
     "children": [{"name": "TaskCanvas", "position": [0, 2.5, 0], "components": [{"type": "Canvas"}], "children": [
         {"name": "Image", "components": [{"type": "UIImage"}]},
         {"name": "Amount", "components": [{"type": "TextLabel"}]}]}]}
]})";

// Shelf of four apples at z = 6 with a queue of two; a register to the right; spawn point
// and exit at the back.
const char* kScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavSurface", "size": [40, 1, 40]}]},
    {"name": "Managers", "components": [
        {"type": "CustomerTaskGiver", "possibleTasks": [{"asset": "AppleTask"}]},
        {"type": "CustomerGroceryFinder", "customerMaxInStore": {"asset": "CustomerMaxInStore"}},
        {"type": "RegistersManager", "registerSprite": "RegisterIcon"}]},
    {"name": "Relays", "children": [
        {"name": "SpotSpawned", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnGroceryPlaceSpawned"},
         "OnRaiseSceneObject": [
            {"object": "Managers", "component": "CustomerGroceryFinder", "method": "AddNewGroceryPlace"},
            {"object": "Managers", "component": "CustomerTaskGiver", "method": "UpdateTasksListBasedOnGroceryPlaceSpawned"}]}]},
        {"name": "SpotFree", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnGroceryPlaceHasEmptySpot"},
         "OnRaiseSceneObject": [{"object": "Managers", "component": "CustomerGroceryFinder", "method": "GroceryPlaceAvailable"}]}]},
        {"name": "RegisterSpawned", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnRegisterSpawned"},
         "OnRaiseSceneObject": [{"object": "Managers", "component": "RegistersManager", "method": "AddNewRegister"}]}]}]},
    {"name": "Shelf", "position": [0, 0, 6], "components": [
        {"type": "PlacingZone", "OccupiedSlots": 4, "acceptableItem": {"template": "AppleItem"},
         "tweenSettingsValue": {"asset": "Tuning"}, "takerSpot": {"object": "Shelf/TakerSpot"},
         "width": 4, "widthSpacing": 0.1, "depth": 1, "height": 1, "cellSize": 0.4}],
     "children": [{"name": "TakerSpot", "position": [0, 0, -1]}]},
    {"name": "AppleSpot", "position": [0, 0, 5], "components": [
        {"type": "GroceryPlace", "myPlacingZone": {"object": "Shelf"},
         "registerQueuePositions": [[0, 0, -0.3], [0, 0, -1.8]],
         "OnGroceryPlaceSpawned": {"asset": "OnGroceryPlaceSpawned"},
         "OnGroceryPlaceHasEmptySpot": {"asset": "OnGroceryPlaceHasEmptySpot"}}]},
    {"name": "Register", "position": [8, 0, 0], "components": [
        {"type": "Register", "customerTriggerSpot": {"object": "Register/CustomerSpot"},
         "cashierTriggerSpot": {"object": "Register/CashierSpot"},
         "registerQueuePositions": [[0, 0, -1], [0, 0, -2.5]], "OnRegisterSpawned": {"asset": "OnRegisterSpawned"}}],
     "children": [{"name": "CustomerSpot", "position": [0, 0, -1]}, {"name": "CashierSpot", "position": [0, 0, 1]}]},
    {"name": "Spawner", "position": [0, 0, -12], "components": [
        {"type": "CustomerSpawner", "onboardDone": {"asset": "OnboardDone"}, "customerToSpawn": {"template": "Customer"},
         "customerAmountInStore": {"asset": "CustomerAmountInStore"}, "customerMaxInStore": {"asset": "CustomerMaxInStore"},
         "customerSpawnDelay": 1.5}]},
    {"name": "Exit", "position": [-12, 0, -12], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "CustomerExit", "customerAmountInStore": {"asset": "CustomerAmountInStore"}}]}
]})";

}  // namespace

// Follows two customers from spawning to leaving, then checks that two others replace them. No
// manager is called directly: the spot and the register announce themselves on their channels, and
// the relays in kScene pass the object to the finder, the task giver and the registers manager.
TEST(StoreContent, CustomersSpawnShopQueueAtTheRegisterAndLeaveOnceTheyHavePaid) {
    engine::World world;
    // The JSON names components and assets by type string, so the game types have to be registered
    // before LoadJson and the scene load.
    farm::RegisterGameTypes();
    // Asked for only for its effect, as the result is dropped. It comes before the scene with its
    // NavSurface and the customers with their NavMeshAgent.
    world.Service<engine::NavService>();
    std::string error;
    ASSERT_TRUE(world.Service<engine::Content>().LoadJson({{"assets/a.json", J(kAssets)}},
                                                          {{"templates/t.json", J(kTemplates)}},
                                                          {{"scenes/Main.json", J(kScene)}}, {"Main"}, &error))
        << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    world.Frame(kFrame);

    auto* amount = world.assets().Find<IntValue>("CustomerAmountInStore");
    auto* max = world.assets().Find<IntValue>("CustomerMaxInStore");
    auto* reg = world.FindObjectOfType<Register>();
    auto* shelf = world.FindObjectOfType<PlacingZone>();
    CustomerTaskGiver* giver = CustomerTaskGiver::Instance();
    ASSERT_NE(giver, nullptr);
    // The two queue positions of AppleSpot make the maximum. The register has two places of its
    // own, but it goes to RegistersManager and adds nothing here.
    EXPECT_EQ(max->Value, 2);
    // AppleTask is merely possible in the content. It came into use when the SpotSpawned relay
    // handed the spot to the task giver.
    EXPECT_EQ(giver->tasksInUse.size(), 1u);
    EXPECT_EQ(CustomerGroceryFinder::Instance()->availableGroceryPlacesList.size(), 1u);
    EXPECT_EQ(amount->Value, 1);  // the tutorial is done: the first customer came at once

    // Both customers buy their two apples and line up at the register.
    const auto bothAtRegister = [&] { return reg->_customersInQueue.size() == 2; };
    // The loop stops at the first frame with both in line, so the checks see that moment. The
    // limit is in world time: a customer that gets stuck ends in the failed assertion below, not
    // in an endless loop.
    const double end = world.time() + 20;
    while (!bothAtRegister() && world.time() < end) world.Frame(kFrame);
    ASSERT_TRUE(bothAtRegister());
    // The maximum is also 2, so the store is full and no third customer came. Having left the
    // shelf does not lower the count; only passing the exit does.
    EXPECT_EQ(amount->Value, 2);
    // Four apples to begin with, less two for each of the two customers, leaves none.
    EXPECT_EQ(shelf->OccupiedSlots(), 0);
    Customer* front = reg->_customersInQueue[0].Get();
    Customer* second = reg->_customersInQueue[1].Get();
    // At the register the icon is no longer AppleIcon but the registerSprite of the Managers
    // object. Only the front customer shows its canvas; the one behind keeps it hidden.
    EXPECT_EQ(front->taskImage->sprite, "RegisterIcon");
    EXPECT_TRUE(front->taskCanvas->activeSelf());
    EXPECT_FALSE(second->taskCanvas->activeSelf());
    // Two apples at a taskWorth of 3 each.
    EXPECT_EQ(front->AmountOfMoneyToGive(), 6);

    // Paid (as the money pile does), they walk out, and new customers take their places.
    engine::Ref<Customer> frontRef = front, secondRef = second;
    // Nothing in this scene takes the money, so the test sends both out itself. The raw pointers
    // must not be used after the customers are destroyed; the Refs turn empty at that point, which
    // is what the loop below waits for.
    front->ExitTheStore();
    second->ExitTheStore();
    const double out = world.time() + 20;
    while ((frontRef || secondRef) && world.time() < out) world.Frame(kFrame);
    EXPECT_FALSE(frontRef);
    EXPECT_FALSE(secondRef);
    auto& stats = world.Service<engine::Stats>();
    EXPECT_EQ(stats.Get("customersExited"), 2);
    // A tick comes every 1.5 seconds and brings at most one customer, so 3.1 seconds cover the two
    // ticks that may be needed if both places became free just after a tick. The shelf is empty by
    // now, so the newcomers cannot finish their tasks and leave before the check.
    world.Advance(3.1);
    EXPECT_EQ(amount->Value, 2);
    // The first two and their two replacements. A full store makes further ticks do nothing.
    EXPECT_EQ(stats.Get("customersSpawned"), 4);
}
