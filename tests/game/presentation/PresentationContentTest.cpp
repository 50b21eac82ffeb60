// Labels, the sign and every effect wired from content by their field names.
#include <gtest/gtest.h>

#include <string>

#include "GameTypes.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/Effects/CartMovement.h"
#include "_01_Scripts/Effects/ObjectMover.h"
#include "_01_Scripts/Effects/ScaleEvent.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"

namespace {

// Money starts at 120 so that the label's offset of -20 gives a round 100; Capacity is 1 so that a
// single carried item already fills the player.
const char* kAssets = R"({"assets": [
    {"name": "Money", "type": "IntValue", "defaultValue": 120},
    {"name": "Capacity", "type": "IntValue", "defaultValue": 1}
]})";

// Fields are wired by key: "asset" names an entry of kAssets, "object" gives a path from the root
// such as Player/Max, and "component" adds the type to pick on that object. Renaming an object
// here means changing each path that mentions it, both in this JSON and in the FindByPath calls of
// the test.
const char* kScene = R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 10, -8], "rotation": [50, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "MoneyLabel", "components": [{"type": "TextLabel"},
        {"type": "WriteUISimple", "prefix": "$", "suffix": "!", "allowBellowZero": true, "readOnlyOnStart": false,
         "useScriptableValue": true, "valueToUse": {"asset": "Money"}, "valueOffset": -20}]},
    {"name": "Player", "tag": "Player", "components": [
        {"type": "ItemCarrier", "maxCarryingCapacity": {"asset": "Capacity"}, "itemsParent": {"object": "Player"}},
        {"type": "MaxCarryBoard", "itemCarrier": {"component": "Player", "type": "ItemCarrier"},
         "maxBoardHolder": {"object": "Player/Max"}}],
     "children": [{"name": "Max", "active": false}]},
    {"name": "Cart", "position": [3, 0, 0], "components": [{"type": "CartMovement",
        "playerTransform": {"object": "Player"}, "offset": [0, 0, -1.5], "positionLerpSpeed": 4,
        "rotationLerpSpeed": 6, "childTransform": {"object": "Cart/Body"}, "leftWheel": {"object": "Cart/Left"},
        "rightWheel": {"object": "Cart/Right"}, "minRotationAngle": 10, "maxRotationAngle": 20,
        "minRotationSpeed": 5, "maxRotationSpeed": 15, "wheelRotationSpeed": 40,
        "leftWheelRotationAxis": [1, 0, 0], "rightWheelRotationAxis": [-1, 0, 0]}],
     "children": [{"name": "Body"}, {"name": "Left"}, {"name": "Right"}]},
    {"name": "Icon", "components": [{"type": "FaceCamera"}]},
    {"name": "Follower", "components": [{"type": "ObjectFollower", "targetTransform": {"object": "Player"},
        "positionLerpSpeed": 2, "rotationLerpSpeed": 3}]},
    {"name": "Group", "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [1, 0, 0]}]},
    {"name": "House", "active": true},
    {"name": "Builder", "components": [{"type": "ObjectMover", "parentObject": {"object": "Group"},
        "finalObject": {"object": "House"}, "moveDuration": 0.4, "delayBetweenObjects": 0.25, "easeType": "OutCubic",
        "yOffset": 2, "delayBeforeFinalObject": 0.5}]},
    {"name": "Leaf", "components": [{"type": "ObjectWobble", "duration": 0.5, "strength": 0.1, "frequency": 2}]},
    {"name": "Spot", "components": [{"type": "ScaleEvent", "newScale": [1.2, 1.2, 1.2], "duration": 0.3,
        "groundPointer": {"object": "Spot/Marker"}, "fromColor": [1, 1, 1, 1], "toColor": [0, 1, 0, 1],
        "colorTransitionDuration": 0.3, "scaleEaseType": "Linear", "colorEaseType": "InOutSine"}],
     "children": [{"name": "Marker", "components": [{"type": "MeshRenderer", "color": [0.2, 0.2, 0.2, 1]}]}]},
    {"name": "Sign", "components": [{"type": "WobbleEffect", "duration": 0.6, "strength": 0.2}]},
    {"name": "Shelves", "components": [{"type": "ObjectScaler", "objectsToScale": [{"object": "Shelves/S1"}],
        "scaleDuration": 0.5, "latency": 0.25, "easeType": "OutBack"}],
     "children": [{"name": "S1", "scale": [0, 0, 0]}]},
    {"name": "Arrow", "components": [{"type": "ScaleUpDown", "scaleAmount": 1.3, "duration": 0.5, "easeType": "Linear"}]}
]})";

}  // namespace

// One world serves all the checks, so their order matters: those before Advance see the state
// right after loading, those after it see the effects once they have run.
TEST(PresentationContent, EveryLabelAndEffectLoadsAndRunsFromContent) {
    farm::RegisterGameTypes();
    engine::World world;
    std::string error;
    // ASSERT rather than EXPECT, since the lines below dereference what FindByPath returns and
    // would crash on a scene that failed to load.
    ASSERT_TRUE(world.Service<engine::Content>().LoadJson({{"assets/a.json", engine::Json::parse(kAssets)}}, {},
                                                          {{"scenes/Main.json", engine::Json::parse(kScene)}}, {"Main"},
                                                          &error))
        << error;
    // Index 0 is Main, the sole entry in the scene list given to LoadJson.
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;

    auto* label = world.FindByPath("MoneyLabel")->GetComponent<engine::TextLabel>();
    // 120 from Money plus the offset -20 is 100, set between the prefix and the suffix.
    EXPECT_EQ(label->Text(), "$100!");
    // No frame runs between this change and the next check, so the label must follow the value at
    // once: 5 - 20 = -15, with the minus sign after the prefix.
    world.assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>("Money")->SetMyValue(5);
    EXPECT_EQ(label->Text(), "$-15!");

    auto* carrier = world.FindByPath("Player")->GetComponent<farm::_01_Scripts::Gameplay::ItemCarrier>();
    // One item reaches the capacity of 1, which must switch on the Max board that the content
    // declares inactive.
    carrier->IncreaseAmountOfCarryingItems(1);
    EXPECT_TRUE(world.FindByPath("Player/Max")->activeSelf());

    EXPECT_FALSE(world.FindByPath("Group/A")->activeSelf());
    // The content declares House active, so finding it off shows that it was hidden during
    // loading, before any time passed.
    EXPECT_FALSE(world.FindByPath("House")->activeSelf());
    auto* cart = world.FindByPath("Cart")->GetComponent<farm::CartMovement>();
    auto* spot = world.FindByPath("Spot")->GetComponent<farm::ScaleEvent>();

    // Two seconds outlast the timed effects checked below; the shelf, for one, needs at most 0.25
    // + 0.5 = 0.75 s.
    world.Advance(2.0);
    EXPECT_FALSE(world.FindByPath("Group")->activeSelf());  // 2 × 0.25 + 0.5 s
    EXPECT_TRUE(world.FindByPath("House")->activeSelf());
    // S1 starts at scale 0. OutBack overshoots its target on the way, so the exact 1 holds just
    // once the tween has ended.
    EXPECT_FLOAT_EQ(world.FindByPath("Shelves/S1")->transform().localScale().x, 1.0f);
    // The content gives the angle as a range of 10 to 20, so the test checks the bounds and not
    // one value.
    EXPECT_GE(cart->currentRotationAngle, 10.0f);
    EXPECT_LE(cart->currentRotationAngle, 20.0f);
    // The target is the player's z of 0 plus the offset -1.5; the tolerance allows for a lerp that
    // closes in on its target gradually.
    EXPECT_NEAR(world.FindByPath("Cart")->transform().position().z, -1.5f, 0.05f);
    // 0.2 is the colour of the Marker's renderer, whereas fromColor has 1 in red, so this tells
    // the two sources apart.
    EXPECT_NEAR(spot->originalColor.r, 0.2f, 1e-6f);

    // Every field dumps without trouble and under its own name.
    const engine::Json dump = engine::DumpObjects(world);
    // Without this flag a dump lacking Builder would skip the checks inside the loop and still
    // pass.
    bool sawMover = false;
    for (const auto& o : dump)
        if (o["path"] == "Builder") {
            const auto& f = o["components"]["ObjectMover"];
            // The index has moved past both children of Group, A and B.
            EXPECT_EQ(f["_currentIndex"], 2);
            // Enums are dumped by name and object references by path, the same spelling the
            // content uses.
            EXPECT_EQ(f["easeType"], "OutCubic");
            EXPECT_EQ(f["finalObject"], "House");
            sawMover = true;
        }
    EXPECT_TRUE(sawMover);
}
