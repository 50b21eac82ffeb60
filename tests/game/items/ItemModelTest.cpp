/*
 * Checks the item data and the roles around it: customer tasks, item kinds, a trigger relay and
 * the taker interfaces. The content tests go through Loaded, which registers the types, parses the
 * JSON below into assets, templates and a scene, and then loads that scene, so references by name,
 * child path and method are resolved the way real content is. The other tests build their world
 * directly in code. Throughout, item kinds are compared by asset pointer and roles are looked up
 * by interface type on the game object.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/physics/Collider.h"

#include "GameTypes.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/ICashier.h"
#include "_01_Scripts/Interfaces/IFieldSprayer.h"
#include "_01_Scripts/Interfaces/IGatherable.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"
#include "_01_Scripts/Interfaces/IGrowable.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

using namespace farm::_01_Scripts::Gameplay;
using namespace farm::_01_Scripts::Interfaces;
using farm::_01_Scripts::GameDataSystemScripts::TweenSettingsValue;

namespace {

// Minimal takers: only the role matters here.
struct Harvester : engine::Component, IRawItemTaker {
    int GetAmountOfFreeCarryingSlots() override { return 0; }
    void IncreaseAmountOfCarriedItems(int) override {}
    void AddItemToCarry(Item*) override {}
    void PlayForItemTake() override {}
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }
    bool WantsToTakeThisItemType(ItemType*) override { return true; }
    void EnteredField(farm::_01_Scripts::Fields::Field*, bool) override {}
    bool CanTakeItems() override { return true; }
    void CantGiveYouItems() override {}
};
struct Shopper : engine::Component, IGroceryItemTaker {
    int GetAmountOfFreeCarryingSlots() override { return 0; }
    void IncreaseAmountOfCarriedItems(int) override {}
    void AddItemToCarry(Item*) override {}
    void PlayForItemTake() override {}
    void StopForTake() override {}
    engine::Transform* GetMyTransform() override { return &transform(); }
    ItemType* GetMyItemType() const override { return nullptr; }
};

// A station as scenes wire them: the relay is bound to its entry points, and it only
// talks to objects that carry the harvesting role.
struct RelayStation : engine::Component {
    // Exact lists rather than counters, so a repeated, missing or misordered call shows up in the
    // comparison.
    std::vector<std::string> contacts;  // every call, "+Name" / "-Name"
    std::vector<std::string> served;    // takers it accepted
    void TriggerEntered(engine::Transform* other) {
        // The relay hands over only a transform. Its owner is cast back to the game object to
        // reach the name and the components.
        auto* object = static_cast<engine::GameObject*>(other->Owner());
        contacts.push_back("+" + object->name());
        // Every contact is recorded above, but only an object with the harvesting role is served.
        // The crate should therefore appear in contacts and not here.
        if (object->GetComponent<IRawItemTaker>()) served.push_back(object->name());
    }
    void TriggerExited(engine::Transform* other) {
        contacts.push_back("-" + static_cast<engine::GameObject*>(other->Owner())->name());
    }
};

// The JSON names component types and handler methods as strings, so both must be registered before
// content is loaded. Shopper is left out because it is only added from code.
void RegisterTestTypes() {
    farm::RegisterGameTypes();
    engine::Register<RelayStation>("RelayStation")
        .Method("TriggerEntered", &RelayStation::TriggerEntered)
        .Method("TriggerExited", &RelayStation::TriggerExited);
    engine::Register<Harvester>("Harvester");
}

// Malformed text throws here, and comments inside the JSON are allowed.
engine::Json J(const char* text) { return engine::Json::parse(text, nullptr, true, true); }

// The two tomato assets have the same type and differ only by name, so telling them apart needs
// identity, not type or contents. The task and the templates below refer to them by asset name.
const char* kAssets = R"({"assets": [
    {"name": "Tomato", "type": "ItemType"},
    {"name": "TomatoLookalike", "type": "ItemType"},
    {"name": "BuyTomatoes", "type": "CustomerTask", "itemType": {"asset": "Tomato"}, "taskIcon": "tomato_icon",
     "taskMinValue": 2, "taskMaxValue": 4, "taskWorth": 7},
    {"name": "Capacity", "type": "IntValue", "defaultValue": 4},
    {"name": "Tuning", "type": "TweenSettingsValue", "itemTakingPositionDuration": 0.25}
]})";

// TomatoA and TomatoB are separate templates that point to one ItemType asset; Fake points to the
// other.
const char* kTemplates = R"({"templates": [
    {"name": "TomatoA", "components": [{"type": "Item", "myItemType": {"asset": "Tomato"}}]},
    {"name": "TomatoB", "components": [{"type": "Item", "myItemType": {"asset": "Tomato"}}]},
    {"name": "Fake", "components": [{"type": "Item", "myItemType": {"asset": "TomatoLookalike"}}]}
]})";

// The trigger sits on a child of Bed while the handlers are on Bed itself, so the bindings must
// find their target by object, component and method name. It is 2 m wide, and the farmer and crate
// start 6 m away on either side. The farmer's itemsParent names its own child, Hands, which is
// listed after the component that refers to it.
const char* kScene = R"({"objects": [
    {"name": "Bed", "components": [{"type": "RelayStation"}], "children": [
        {"name": "Trigger", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
            {"type": "ColliderTriggerEvent",
             "triggerEntered": [{"object": "Bed", "component": "RelayStation", "method": "TriggerEntered"}],
             "triggerExited": [{"object": "Bed", "component": "RelayStation", "method": "TriggerExited"}]}]}]},
    {"name": "Farmer", "position": [-6, 0, 0],
     "components": [{"type": "CapsuleCollider", "radius": 0.3}, {"type": "Harvester"},
                    {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1, 0.2], "itemToCarryOffset": 0.3,
                     "maxCarryingCapacity": {"asset": "Capacity"}, "tweenSettingsValue": {"asset": "Tuning"},
                     "itemsParent": {"object": "Farmer/Hands"}}],
     "children": [{"name": "Hands"}]},
    {"name": "Crate", "position": [6, 0, 0], "components": [{"type": "BoxCollider"}]}
]})";

// Holds a world with the scene loaded. A constructor cannot use the fatal test assertions, so it
// stores the outcome, and each test must assert ok, printing error, before it touches the world.
struct Loaded {
    engine::World world;
    std::string error;
    bool ok = false;
    Loaded() {
        RegisterTestTypes();
        auto& content = world.Service<engine::Content>();
        ok = content.LoadJson({{"assets/a.json", J(kAssets)}}, {{"templates/t.json", J(kTemplates)}},
                              {{"scenes/Main.json", J(kScene)}}, {"Main"}, &error);
        // The scene is loaded only if the content was accepted. Index 0 is Main, the single entry
        // in the scene list passed above.
        if (ok) ok = world.LoadSceneNow(0, &error);
    }
};

}  // namespace

TEST(CustomerTask, RandomAmountCoversBothEndsAndNothingElse) {
    engine::World world;
    auto* task = world.assets().Create<CustomerTask>("Task");
    task->taskMinValue = 2;
    task->taskMaxValue = 4;
    task->taskWorth = 7;
    world.assets().Use(task);
    std::set<int> seen;
    // If the three amounts are equally likely, the chance that 300 draws miss one of them is far
    // below one in a billion. Comparing the whole set also catches a value outside the range.
    for (int i = 0; i < 300; ++i) seen.insert(task->GetRandomTaskAmount());
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(task->GetTaskWorth(), 7);

    // With equal ends the range holds one value, which must come back rather than break the draw.
    task->taskMinValue = task->taskMaxValue = 5;
    EXPECT_EQ(task->GetRandomTaskAmount(), 5);
}

TEST(ItemModel, ContentLoadsAndKindsCompareByAsset) {
    Loaded l;
    ASSERT_TRUE(l.ok) << l.error;
    auto& content = l.world.Service<engine::Content>();
    auto* task = l.world.assets().Find<CustomerTask>("BuyTomatoes");
    ASSERT_NE(task, nullptr);
    // The task must hold the very asset the world finds by that name, not a copy of it.
    EXPECT_EQ(task->itemType, l.world.assets().Find<ItemType>("Tomato"));
    EXPECT_EQ(task->taskIcon, "tomato_icon");
    EXPECT_EQ(task->taskMinValue, 2);
    EXPECT_EQ(task->taskMaxValue, 4);
    EXPECT_EQ(task->taskWorth, 7);

    // Creates an object from the named template and returns the kind its Item refers to, so that
    // kinds can be compared across separate instances.
    auto kindOf = [&](const char* name) {
        engine::GameObject* o = l.world.Instantiate(*content.FindTemplate(name));
        return o->GetComponent<Item>()->myItemType;
    };
    ItemType* a = kindOf("TomatoA");
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(a, kindOf("TomatoB"));
    EXPECT_NE(a, kindOf("Fake"));

    auto* carrier = l.world.FindByPath("Farmer")->GetComponent<ItemCarrier>();
    ASSERT_NE(carrier, nullptr);
    // An exact comparison works here because 0.2 from the JSON and the literal 0.2f round to the
    // same float.
    EXPECT_EQ(carrier->itemToCarryStartPlace, glm::vec3(0, 1, 0.2f));
    EXPECT_FLOAT_EQ(carrier->itemToCarryOffset, 0.3f);
    EXPECT_EQ(carrier->tweenSettingsValue, l.world.assets().Find<TweenSettingsValue>("Tuning"));
    // The path must lead to the Hands object of this loaded scene, not just to some transform that
    // is not null.
    EXPECT_EQ(carrier->itemsParent.Get(), &l.world.FindByPath("Farmer/Hands")->transform());
    // The 4 comes from the defaultValue of the Capacity asset, so the carrier was already
    // connected to it when it woke.
    EXPECT_EQ(carrier->FreeCarryingSlots(), 4);
}

TEST(ColliderTriggerEvent, RelaysEnterAndExitWithTheOthersTransform) {
    Loaded l;
    ASSERT_TRUE(l.ok) << l.error;
    auto* station = l.world.FindByPath("Bed")->GetComponent<RelayStation>();
    engine::GameObject* farmer = l.world.FindByPath("Farmer");
    engine::GameObject* crate = l.world.FindByPath("Crate");

    // Walk the farmer through, then the role-less crate.
    for (float x = -6; x <= 6; x += 0.5f) {
        farmer->transform().SetPosition({x, 0, 0});
        l.world.Frame(0.02);
    }
    // The farmer now stands outside the trigger, so the crate's pass can add only its own two
    // contacts.
    for (float x = 6; x >= -6; x -= 0.5f) {
        crate->transform().SetPosition({x, 0, 0});
        l.world.Frame(0.02);
    }
    EXPECT_EQ(station->contacts, (std::vector<std::string>{"+Farmer", "-Farmer", "+Crate", "-Crate"}));
    EXPECT_EQ(station->served, (std::vector<std::string>{"Farmer"}));
}

TEST(Roles, ExtendedTakerRolesAreFoundAsItemTakers) {
    engine::World world;
    engine::GameObject* farmer = world.CreateObject("Farmer");
    auto* harvester = farmer->AddComponent<Harvester>();
    engine::GameObject* customer = world.CreateObject("Customer");
    auto* shopper = customer->AddComponent<Shopper>();
    engine::GameObject* rock = world.CreateObject("Rock");

    // The component is found through a base of its role. The cast yields the interface part of the
    // object, which may lie at another address than the component, and it compiles only while the
    // extended role derives from IItemTaker.
    EXPECT_EQ(farmer->GetComponent<IItemTaker>(), static_cast<IItemTaker*>(harvester));
    EXPECT_EQ(customer->GetComponent<IItemTaker>(), static_cast<IItemTaker*>(shopper));
    // Sharing the base role does not make a grocery taker a raw item taker; the lookup must keep
    // the two apart.
    EXPECT_EQ(customer->GetComponent<IRawItemTaker>(), nullptr);
    // An object without any role must give null for each interface, because callers use that
    // result as their test for the role.
    EXPECT_EQ(rock->GetComponent<IItemTaker>(), nullptr);
    EXPECT_EQ(rock->GetComponent<IItemGiver>(), nullptr);
    EXPECT_EQ(rock->GetComponent<IUnlocker>(), nullptr);
    EXPECT_EQ(rock->GetComponent<ICashier>(), nullptr);
    EXPECT_EQ(rock->GetComponent<IFieldSprayer>(), nullptr);
    EXPECT_EQ(rock->GetComponent<IGatherable>(), nullptr);
    EXPECT_EQ(rock->GetComponent<IGrowable>(), nullptr);

    // Stations keep roles as weak handles: they read null once the character is gone.
    engine::Ref<IItemTaker> held(farmer->GetComponent<IItemTaker>());
    EXPECT_TRUE(held);
    world.Destroy(farmer);
    // The handle is read one frame after Destroy, so the check does not rely on immediate removal.
    world.Advance(1.0 / 60);
    EXPECT_FALSE(held);
}
