// Gathering as content: the checker bound to the player's stopped-moving event through a
// relay. Walking cuts nothing; letting go in front of a tree starts the cutting, which goes
// on while the player stands until the carrier is full.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/content/Content.h"
#include "engine/core/content/StateDump.h"

#include "GatheringRig.h"

using namespace gathertest;

namespace {

// The last two arguments let the parser throw on malformed text and skip comments, so a typo in
// one of the texts below stops the test at the parse instead of loading half a scene.
engine::Json J(const char* text) { return engine::Json::parse(text, nullptr, true, true); }

const char* kAssets = R"({"assets": [
    {"name": "CanUseInput", "type": "BoolValue", "defaultValue": true},
    {"name": "PlayerMovedOnce", "type": "BoolValue"},
    {"name": "HapticOn", "type": "BoolValue", "defaultValue": true},
    {"name": "OnPlayerStartMoving", "type": "GameEvent"},
    {"name": "OnPlayerStoppedMoving", "type": "GameEvent"},
    {"name": "PlayerMoney", "type": "IntValue"},
    {"name": "Capacity", "type": "IntValue", "defaultValue": 4},
    {"name": "AppleTree", "type": "ItemType"},
    {"name": "Bush", "type": "ItemType"},
    {"name": "Apple", "type": "ItemType"},
    {"name": "Tuning", "type": "TweenSettingsValue", "itemTakingPositionDuration": 0.2,
     "treeShakeDuration": 0.5, "treeCutDelay": 0.2, "treeShakeStrength": [8, 0, 8], "treeShakeVibration": 10,
     "treeShakeEase": "Linear", "treeRegrowDelay": 3, "treeRegrowTime": 1, "treeRegrowEase": "OutBack",
     "treeResultJumpStrength": 1, "treeResultJumpDuration": 0.4, "treeResultJumpEase": "Linear"}
]})";

// The tree's toSpawnAfterCut finds this template by its name. The item's own type is Apple, while
// the checker picks a gatherer by the tree's type, AppleTree, so the two must not be mixed up.
const char* kTemplates = R"({"templates": [
    {"name": "AppleItem", "components": [{"type": "Item", "myItemType": {"asset": "Apple"}}]}
]})";

// The player at the origin facing the tree 2.5 m ahead; a joystick at (540, 300).
const char* kScene = R"({"objects": [
    {"name": "Player", "tag": "Player", "components": [
        {"type": "Animator"},
        {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1, 0], "itemToCarryOffset": 0.3,
         "maxCarryingCapacity": {"asset": "Capacity"}, "tweenSettingsValue": {"asset": "Tuning"},
         "itemsParent": {"object": "Player"}},
        {"type": "Player", "playerMoney": {"asset": "PlayerMoney"}, "myItemCarrier": {"object": "Player"},
         "myJoystickController": {"object": "UI/Joystick"}, "animator": {"object": "Player"}},
        {"type": "TreeGatherer", "itemTakerObj": {"object": "Player"}, "animator": {"object": "Player"},
         "axeObj": {"object": "Player/Axe"}},
        {"type": "PlantGatherer", "itemTakerObj": {"object": "Player"}},
        {"type": "GatheringChecker", "gatherLayer": 256, "itemCarrier": {"object": "Player"},
         "player": {"object": "Player"}, "treeType": {"asset": "AppleTree"},
         "treeGatherer": {"component": "Player", "type": "TreeGatherer"}, "plantType": {"asset": "Bush"},
         "plantGatherer": {"component": "Player", "type": "PlantGatherer"}, "gatherRadius": 1.5, "gatherRange": 1.5},
        {"type": "GameEventListeners", "Event": {"asset": "OnPlayerStoppedMoving"},
         "OnRaiseEmpty": [{"object": "Player", "component": "GatheringChecker", "method": "CheckForGathering"}]}],
     "children": [{"name": "Axe", "position": [0.3, 1, 0.3]}]},
    {"name": "Tree", "layer": 8, "position": [0, 0, 2.5], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.6},
        {"type": "CollectableTree", "tweenSettingsValue": {"asset": "Tuning"}, "myType": {"asset": "AppleTree"},
         "collectablePieces": [{"object": "Tree/Piece0"}, {"object": "Tree/Piece1"}, {"object": "Tree/Piece2"}],
         "toSpawnAfterCut": {"template": "AppleItem"}, "amountToSpawnPerLostPiece": 2, "spawnRadius": 1.2}],
     "children": [
        {"name": "Piece0", "position": [0, 2, 0]},
        {"name": "Piece1", "position": [0.4, 2.2, 0]},
        {"name": "Piece2", "position": [-0.4, 2.2, 0]}]},
    {"name": "UI", "components": [{"type": "Canvas", "renderMode": "ScreenSpace"}], "children": [
        {"name": "Background", "position": [540, 300, 0], "components": [{"type": "UIImage", "size": [300, 300]}]},
        {"name": "Handle", "position": [540, 300, 0], "components": [{"type": "UIImage", "size": [100, 100]}]},
        {"name": "Joystick", "components": [{"type": "JoystickController",
            "background": {"object": "UI/Background"}, "joystickHandle": {"object": "UI/Handle"},
            "playerTransform": {"object": "Player"}, "playerAnimator": {"object": "Player"},
            "CanUseInput": {"asset": "CanUseInput"}, "playerMovedOnce": {"asset": "PlayerMovedOnce"},
            "OnPlayerStartMoving": {"asset": "OnPlayerStartMoving"},
            "OnPlayerStoppedMoving": {"asset": "OnPlayerStoppedMoving"},
            "minMovementSpeed": 20, "maxMovementSpeed": 40, "rotationSpeed": 720,
            "minAnimationSpeed": 0.8, "maxAnimationSpeed": 1.4}]}]},
    {"name": "Haptics", "components": [{"type": "CallHaptic", "hapticOn": {"asset": "HapticOn"}}]}
]})";

}  // namespace

TEST(GatheringContent, LettingGoInFrontOfATreeCutsUntilTheCarrierIsFull) {
    // The scene names its components by type string, so the game types are registered before the
    // content that uses them is loaded.
    farm::RegisterGameTypes();
    engine::World world;
    std::string error;
    // Each text goes in under a name, and the list {"Main"} gives the scene order, which is why
    // the scene is loaded by index 0 afterwards.
    ASSERT_TRUE(world.Service<engine::Content>().LoadJson({{"assets", J(kAssets)}}, {{"templates", J(kTemplates)}},
                                                          {{"Main", J(kScene)}}, {"Main"}, &error))
        << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    world.Advance(0.1);
    // An entry of whatever level counts as a failure here, so an unresolved reference that is only
    // logged cannot slip through as a passing test.
    for (const auto& e : engine::Log::Get().Entries()) ADD_FAILURE() << "unexpected log line: " << e.message;

    auto* checker = world.FindByPath("Player")->GetComponent<GatheringChecker>();
    auto* carrier = world.FindByPath("Player")->GetComponent<ItemCarrier>();
    auto* tree = world.FindByPath("Tree")->GetComponent<CollectableTree>();
    engine::GameObject* axe = world.FindByPath("Player/Axe");
    // The checks below dereference all four pointers, so a missing one ends the test here.
    ASSERT_TRUE(checker && carrier && tree && axe);
    EXPECT_FALSE(axe->activeSelf());
    // Starting at INT_MAX lets the first reported count replace it. If the carrier never reported
    // at all, the final comparison with 0 would fail too.
    int minFree = INT_MAX;
    carrier->FreeCarryingSlotsValueChanged.Add([&](int free) { minFree = std::min(minFree, free); });
    // Looks the piece up on each call. The path must also resolve for a piece that has been cut,
    // because the result is dereferenced when the piece is expected to be hidden.
    auto piece = [&](int i) { return world.FindByPath("Tree/Piece" + std::to_string(i))->activeSelf(); };

    // Walking toward the tree cuts nothing.
    auto& input = world.Service<engine::Input>();
    // The press gets 0.05 s of frames before the finger moves, so that press and drag reach the
    // joystick as separate steps.
    input.PointerDown(540, 800);
    world.Advance(0.05);
    input.PointerMove(540, 900);
    world.Advance(0.3);
    // The tree is within reach from the very start: the search sphere ends at 1.5 + 1.5 = 3 m and
    // the tree's collider begins at 2.5 - 0.6 = 1.9 m. What holds the cut back is that no search
    // has been asked for, not the distance.
    EXPECT_FALSE(checker->IsGathering());
    EXPECT_FALSE(axe->activeSelf());

    // Letting go raises the stopped-moving event, whose relay starts the search.
    input.PointerUp();
    // Much shorter than the 0.7 s cut, so the first cut is still running when it is checked.
    world.Advance(0.05);
    EXPECT_TRUE(checker->IsGathering());
    EXPECT_TRUE(axe->activeSelf());

    // Standing still it cuts twice (two items each) and stops with the carrier full.
    world.Advance(4.0);
    // Two cuts with the 0.1 s pause between them, then the jump and the flight, take about 0.7 +
    // 0.1 + 0.7 + 0.4 + 0.2 = 2.1 s, so 4 s leaves room for a third cut if the full carrier failed
    // to stop it.
    EXPECT_FALSE(checker->IsGathering());
    EXPECT_FALSE(axe->activeSelf());
    // Pieces go from the last index down: Piece2, then Piece1. Piece0 stays, so the tree is not
    // bare and remains ready without regrowing.
    EXPECT_TRUE(piece(0));
    EXPECT_FALSE(piece(1));
    EXPECT_FALSE(piece(2));
    EXPECT_TRUE(tree->IsGatherable());
    // The list holds items that have landed, while the free slots already drop when a cut reserves
    // them. Checking both shows that every reserved item really arrived.
    EXPECT_EQ(carrier->carryingItems.size(), 4u);
    EXPECT_EQ(carrier->FreeCarryingSlots(), 0);
    // Exactly 0 means that the carrier did fill up and that no report along the way went below
    // zero.
    EXPECT_EQ(minFree, 0);
    EXPECT_EQ(world.Service<engine::Stats>().Get("itemsProduced"), 4);

    // The state dump lists the gathering fields under their own names.
    const engine::Json treeFields = engine::DumpFields(*tree);
    // Dumped fields are read by their member names, underscore included, so renaming a member
    // breaks these lookups.
    EXPECT_EQ(treeFields["_isGatherable"], true);
    EXPECT_EQ(treeFields["amountToSpawnPerLostPiece"], 2);
    EXPECT_EQ(engine::DumpFields(*checker)["_isGathering"], false);
    auto* axeGatherer = world.FindByPath("Player")->GetComponent<TreeGatherer>();
    // An object reference is dumped as its scene path, "Player/Axe" for the child, and not as a
    // bare name.
    EXPECT_EQ(engine::DumpFields(*axeGatherer)["itemTakerObj"], "Player");
    EXPECT_EQ(engine::DumpFields(*axeGatherer)["axeObj"], "Player/Axe");
}
