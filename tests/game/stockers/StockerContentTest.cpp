// A stocker and its job manager written as content and wired by relays as a level would be:
// the worker is hired (its object switched on) after the store has started.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Stats.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"

#include "StockerRig.h"

using namespace stockertest;

namespace {

// Parses with no callback, exceptions on and comments allowed, so a slip in one of the literals
// below throws here instead of giving an empty document.
engine::Json J(const char* text) { return engine::Json::parse(text, nullptr, true, true); }

// The templates and the scene refer to these assets by name. The three GameEvents link announcers
// to listeners: the bed, the stocker and the shopping spot each hold one, and the objects under
// Relays pass what is raised to a method of the stocker or the manager. A capacity of 5 exceeds
// the shelf's 3 slots, so the shelf and not the carrier sets how many apples are needed.
const char* kAssets = R"({"assets": [
    {"name": "Tuning", "type": "TweenSettingsValue", "itemJumpDuration": 0.3, "itemJumpStrength": 1.0,
     "itemTakingPositionDuration": 0.2, "itemPlacingPositionDuration": 0.25, "itemPlacingRotationDuration": 0.25,
     "itemReorderDuration": 0.1, "customerDistanceToTaking": 1.0, "customerWaitTimeBeforeTake": 0.2},
    {"name": "Apple", "type": "ItemType"},
    {"name": "StockerCapacity", "type": "IntValue", "defaultValue": 5},
    {"name": "CompostUsed", "type": "BoolValue"},
    {"name": "OnGivingZoneAdded", "type": "GameEvent"},
    {"name": "OnNewStockerAdded", "type": "GameEvent"},
    {"name": "OnGroceryPlaceSpawned", "type": "GameEvent"}
]})";

// One template serves both as the bed's itemToGive and as the shelf's acceptableItem. That shared
// kind is what lets the stocker match the bed to its shelf; with two kinds the bed would be no
// source for it.
const char* kTemplates = R"({"templates": [
    {"name": "AppleItem", "scale": [0.4, 0.4, 0.4], "components": [{"type": "Item", "myItemType": {"asset": "Apple"}}]}
]})";

// Bed at z = 8, shelf at z = -8 (delivered from z = -6), trash can at x = -10.
const char* kScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavSurface", "size": [40, 1, 40]}]},
    {"name": "Managers", "components": [{"type": "StockerJobManager"}]},
    {"name": "Relays", "children": [
        {"name": "BedAdded", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnGivingZoneAdded"},
         "OnRaiseSceneObject": [{"object": "Workers/Stocker", "component": "Stocker", "method": "AddNewGivingZoneIfValid"}]}]},
        {"name": "StockerAdded", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnNewStockerAdded"},
         "OnRaiseSceneObject": [{"object": "Managers", "component": "StockerJobManager", "method": "AddNewStocker"}]}]},
        {"name": "SpotSpawned", "components": [{"type": "GameEventListeners", "Event": {"asset": "OnGroceryPlaceSpawned"},
         "OnRaiseSceneObject": [
            {"object": "Managers", "component": "StockerJobManager", "method": "AddNewPlacingZoneFromGroceryPlace"}]}]}]},
    {"name": "Bed", "position": [0, 0, 8], "components": [
        {"type": "GivingZone", "useGrowing": false, "spawnTimeBetweenItems": 0.5, "spawnRadius": 1,
         "width": 3, "cellSize": 0.3, "tweenSettingsValue": {"asset": "Tuning"}, "itemToGive": {"template": "AppleItem"},
         "OnGivingZoneAdded": {"asset": "OnGivingZoneAdded"}}],
     "children": [{"name": "Trigger", "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
         {"type": "ColliderTriggerEvent",
          "triggerEntered": [{"object": "Bed", "component": "GivingZone", "method": "TriggerEntered"}],
          "triggerExited": [{"object": "Bed", "component": "GivingZone", "method": "TriggerExited"}]}]}]},
    {"name": "Shelf", "position": [0, 0, -8], "components": [
        {"type": "PlacingZone", "acceptableItem": {"template": "AppleItem"}, "tweenSettingsValue": {"asset": "Tuning"},
         "takerSpot": {"object": "Shelf/TakerSpot"}, "triggerSpot": {"object": "Shelf/TriggerSpot"},
         "width": 3, "cellSize": 0.3}],
     "children": [
        {"name": "TakerSpot", "position": [0, 0, -2]},
        {"name": "TriggerSpot", "position": [0, 0, 2]},
        {"name": "Trigger", "position": [0, 0, 2], "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
         {"type": "ColliderTriggerEvent",
          "triggerEntered": [{"object": "Shelf", "component": "PlacingZone", "method": "TriggerEntered"}],
          "triggerExited": [{"object": "Shelf", "component": "PlacingZone", "method": "TriggerExited"}]}]}]},
    {"name": "AppleSpot", "position": [0, 0, -11], "components": [
        {"type": "GroceryPlace", "myPlacingZone": {"object": "Shelf"}, "registerQueuePositions": [[0, 0, 0]],
         "OnGroceryPlaceSpawned": {"asset": "OnGroceryPlaceSpawned"}}]},
    {"name": "Trashcan", "position": [-10, 0, 0], "components": [
        {"type": "Trashcan", "compostUsed": {"asset": "CompostUsed"}, "tweenSettingsValue": {"asset": "Tuning"},
         "triggerSpot": {"object": "Trashcan/TriggerSpot"}}],
     "children": [
        {"name": "TriggerSpot", "position": [0, 0, 1]},
        {"name": "Trigger", "components": [
         {"type": "BoxCollider", "isTrigger": true, "size": [3, 2, 3]},
         {"type": "ColliderTriggerEvent",
          "triggerEntered": [{"object": "Trashcan", "component": "Trashcan", "method": "TriggerEntered"}],
          "triggerExited": [{"object": "Trashcan", "component": "Trashcan", "method": "TriggerExited"}]}]}]},
    {"name": "Workers", "children": [
        {"name": "Stocker", "active": false, "position": [6, 0, 0], "components": [
            {"type": "NavMeshAgent", "speed": 5, "angularSpeed": 720, "acceleration": 40, "radius": 0.3},
            {"type": "Animator"},
            {"type": "SphereCollider", "radius": 0.3},
            {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1, 0], "itemToCarryOffset": 0.3,
             "maxCarryingCapacity": {"asset": "StockerCapacity"}, "tweenSettingsValue": {"asset": "Tuning"},
             "itemsParent": {"object": "Workers/Stocker"}},
            {"type": "CustomerWalk", "animator": {"object": "Workers/Stocker"}, "normalWalkSpeed": 5, "reducedWalkSpeed": 2},
            {"type": "Stocker", "myItemCarrier": {"object": "Workers/Stocker"},
             "customerWalkScript": {"object": "Workers/Stocker"}, "animator": {"object": "Workers/Stocker"},
             "sickleObj": {"object": "Workers/Stocker/Sickle"}, "maxAmountOfPlacesToWork": 2, "timeToTakeItems": 6,
             "OnNewStockerAdded": {"asset": "OnNewStockerAdded"}}],
         "children": [{"name": "Sickle", "active": false}]}]}
]})";

}  // namespace

// Runs the whole chain from JSON: load, start the store, switch the worker on, let it work, then
// read the state dump. The bed and the shopping spot start while the worker is still inactive, so
// the pair checked after hiring shows that a bed which was there first is not lost to a later
// worker.
TEST(StockerContent, AWorkerHiredLaterKeepsTheShelfFilled) {
    engine::World world;
    // Comes before LoadJson because the JSON names components and assets by type string, which the
    // registry has to know.
    farm::RegisterGameTypes();
    // The result is dropped; the call makes sure the service exists before the ground's NavSurface
    // and the worker's NavMeshAgent are loaded.
    world.Service<engine::NavService>();
    std::string error;
    // Assets, templates and scenes go in as pairs of path and document, followed by the scene
    // order. Main is the sole entry there, hence index 0 in LoadSceneNow.
    ASSERT_TRUE(world.Service<engine::Content>().LoadJson({{"assets/a.json", J(kAssets)}},
                                                          {{"templates/t.json", J(kTemplates)}},
                                                          {{"scenes/Main.json", J(kScene)}}, {"Main"}, &error))
        << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    // Two seconds see the store started: the manager's start-up delay runs out and the shopping
    // spot announces its shelf, as the next checks confirm.
    world.Advance(2);

    StockerJobManager* manager = StockerJobManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->CanAssignJobs());
    ASSERT_EQ(manager->availableGroceryPlacesList.size(), 1u);
    auto* shelf = world.FindObjectOfType<PlacingZone>();

    // The worker is hired: its object comes on, it announces itself and gets the shelf.
    engine::GameObject* worker = world.FindByPath("Workers/Stocker");
    // Switching the object on only makes the worker ready; the frame that follows runs its Start,
    // where it announces itself and the manager can give it work.
    worker->SetActive(true);
    world.Frame(kFrame);
    auto* stocker = worker->GetComponent<Stocker>();
    ASSERT_EQ(manager->stockersInStore.size(), 1u);
    // One shelf exists, so it works 1 place although maxAmountOfPlacesToWork is 2.
    EXPECT_EQ(stocker->AmountOfPlacesToWork(), 1);
    // Asserted because the next line indexes the list: one kind, Apple, served by one bed.
    ASSERT_EQ(stocker->itemTypeGivingZonePairs.size(), 1u);
    EXPECT_EQ(stocker->itemTypeGivingZonePairs[0].givingZonesToTakeFrom.size(), 1u);

    // Caps the wait at 30 s of game time, so a stuck worker ends in failed checks and not an
    // endless loop. Both conditions are needed: the shelf may fill while the stocker is still
    // busy, and the stocker may be idle while slots are still open.
    const double end = world.time() + 30;
    while (!(shelf->OccupiedSlots() == 3 && Idle(stocker)) && world.time() < end) world.Frame(kFrame);
    EXPECT_EQ(shelf->OccupiedSlots(), 3);
    EXPECT_TRUE(Idle(stocker));
    // Idle alone would not show this: empty hands mean no apple beyond the three was left over.
    EXPECT_EQ(Carried(stocker), 0);
    EXPECT_EQ(stocker->animator->TriggerCount(Stocker::Cut), 3);

    // Its fields reach the state dump under their names.
    bool seen = false;
    for (const auto& o : engine::DumpObjects(world))
        if (o["path"] == "Workers/Stocker") {
            seen = true;
            const auto& fields = o["components"]["Stocker"];
            EXPECT_EQ(fields["AmountOfPlacesToWork"], 1);
            EXPECT_EQ(fields["maxAmountOfPlacesToWork"], 2);
            EXPECT_EQ(fields["_isGoingToTakeItems"], false);
            EXPECT_TRUE(fields.contains("itemTypeGivingZonePairs"));
        }
    // Without this flag a changed path would skip the field checks and still pass.
    EXPECT_TRUE(seen);
    // Placed last so that it covers loading, hiring, work and the dump: a warning or error from
    // any of them fails the test with its text.
    for (const auto& e : engine::Log::Get().Entries())
        if (e.level != engine::LogEntry::Level::Info) ADD_FAILURE() << "logged: " << e.message;
}
