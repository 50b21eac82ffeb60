/*
 * Plays one touch gesture through a scene loaded from JSON text and checks how the player reacts.
 * The assets and the scene go through Content into a World, the joystick component turns pointer
 * input into motion, and the results are read back from transforms, events and a flag asset. Types
 * and the nav service must be in place before the load, and frames must run between pointer calls
 * so that each position is acted on. The drag, the swing and the release share one world, so each
 * stage starts where the last one ended.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"

#include "GameTypes.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

#include "PlayerRig.h"

using namespace player_test;
using farm::_01_Scripts::Characters::Player;

namespace {

engine::Json J(const char* text) { return engine::Json::parse(text, nullptr, true, true); }

// The scene text refers to these assets by name, as in {"asset": "Capacity"}, so a rename has to
// be made in both texts. PlayerMovedOnce gets no default here, and the test expects the drag to
// have set it.
const char* kAssets = R"({"assets": [
    {"name": "CanUseInput", "type": "BoolValue", "defaultValue": true},
    {"name": "PlayerMovedOnce", "type": "BoolValue"},
    {"name": "HapticOn", "type": "BoolValue", "defaultValue": true},
    {"name": "OnPlayerStartMoving", "type": "GameEvent"},
    {"name": "OnPlayerStoppedMoving", "type": "GameEvent"},
    {"name": "PlayerMoney", "type": "IntValue", "defaultValue": 5},
    {"name": "Capacity", "type": "IntValue", "defaultValue": 4},
    {"name": "Tuning", "type": "TweenSettingsValue", "itemTakingPositionDuration": 0.25}
]})";

// A 20 m square of ground, the player in its middle, a 300 px joystick at (540, 300).
const char* kScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "NavSurface", "size": [20, 1, 20]}]},
    {"name": "Player", "tag": "Player", "components": [
        {"type": "Animator"},
        {"type": "ItemCarrier", "itemToCarryStartPlace": [0, 1, 0], "itemToCarryOffset": 0.3,
         "maxCarryingCapacity": {"asset": "Capacity"}, "tweenSettingsValue": {"asset": "Tuning"},
         "itemsParent": {"object": "Player"}},
        {"type": "Player", "playerMoney": {"asset": "PlayerMoney"}, "myItemCarrier": {"object": "Player"},
         "myJoystickController": {"object": "UI/Joystick"}, "animator": {"object": "Player"}}]},
    {"name": "UI", "components": [{"type": "Canvas", "renderMode": "ScreenSpace"}], "children": [
        {"name": "Background", "position": [540, 300, 0], "components": [{"type": "UIImage", "size": [300, 300]}]},
        {"name": "Handle", "position": [540, 300, 0], "components": [{"type": "UIImage", "size": [100, 100]}]},
        {"name": "Joystick", "components": [{"type": "JoystickController",
            "background": {"object": "UI/Background"}, "joystickHandle": {"object": "UI/Handle"},
            "playerTransform": {"object": "Player"}, "playerAnimator": {"object": "Player"},
            "CanUseInput": {"asset": "CanUseInput"}, "playerMovedOnce": {"asset": "PlayerMovedOnce"},
            "OnPlayerStartMoving": {"asset": "OnPlayerStartMoving"},
            "OnPlayerStoppedMoving": {"asset": "OnPlayerStoppedMoving"},
            "minMovementSpeed": 50, "maxMovementSpeed": 500, "rotationSpeed": 720,
            "minAnimationSpeed": 0.8, "maxAnimationSpeed": 1.4}]}]},
    {"name": "Haptics", "components": [{"type": "CallHaptic", "hapticOn": {"asset": "HapticOn"}}],
     "children": [{"name": "OnIcon"}]}
]})";

}  // namespace

TEST(PointerDriven, DragMovesThePlayerAndReleaseLetsItPay) {
    engine::World world;
    // The JSON names component and asset types by string, so they are registered before anything
    // is loaded.
    farm::RegisterGameTypes();
    world.Service<engine::NavService>();  // builds the ground's mesh when the scene loads
    std::string error;
    ASSERT_TRUE(world.Service<engine::Content>().LoadJson({{"assets/a.json", J(kAssets)}}, {},
                                                          {{"scenes/Main.json", J(kScene)}}, {"Main"}, &error))
        << error;
    ASSERT_TRUE(world.LoadSceneNow(0, &error)) << error;
    ASSERT_TRUE(world.Service<engine::NavService>().HasMesh());
    // Handlers are attached before the first frames run, so a stray start or stop while the scene
    // settles would also spoil the final counts of one.
    int started = 0, stopped = 0;
    world.assets().Find<farm::DataSystem::GameEvent>("OnPlayerStartMoving")->OnRaiseEmpty.Add([&] { ++started; });
    world.assets().Find<farm::DataSystem::GameEvent>("OnPlayerStoppedMoving")->OnRaiseEmpty.Add([&] { ++stopped; });
    world.Advance(0.2);

    Player* player = Player::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->gameObject()->CompareTag("Player"));
    engine::Transform& body = player->transform();
    engine::Transform& knob = world.FindByPath("UI/Handle")->transform();
    auto& input = world.Service<engine::Input>();

    // Touch low on the screen and drag 300 px up: beyond the 150 px radius, full speed north.
    input.PointerDown(540, 600);
    // Gives the press frames of its own, so the drag that follows is measured from (540, 600).
    world.Advance(0.1);
    input.PointerMove(540, 900);
    world.Advance(1.0);
    // The ground ends at z = 10, so its edge cannot cut this run short.
    EXPECT_GT(body.position().z, 4.0f);  // 5 m/s for a second
    EXPECT_LT(body.position().z, 5.5f);
    EXPECT_NEAR(body.position().x, 0.0f, 1e-3f);
    ExpectNear(body.forward(), {0, 0, 1});
    // The handle stays within the joystick's radius: the 300 px drag is cut to 150, and 300 + 150
    // = 450.
    ExpectNear(knob.position(), {540, 450, 0});
    EXPECT_TRUE(player->IsMoving());
    // Unlocking and giving are both refused while the player walks, and both are allowed again
    // once it rests.
    EXPECT_FALSE(player->CanUnlock());
    EXPECT_FALSE(player->CanGiveItem());

    // Swing right, then let go.
    input.PointerMove(700, 600);
    // From the touch point the pointer is now 160 px right and 0 px up, so the heading is exactly
    // +x. Measured from the joystick's centre at (540, 300) it would be a diagonal.
    world.Advance(0.5);
    EXPECT_GT(body.position().x, 1.5f);
    ExpectNear(body.forward(), {1, 0, 0});
    input.PointerUp();
    world.Advance(0.2);
    // Taken after a short settling time; the exact comparison half a second later then catches
    // even a slight drift.
    const glm::vec3 restAt = body.position();
    world.Advance(0.5);

    EXPECT_EQ(body.position(), restAt);
    ExpectNear(knob.position(), {540, 300, 0});
    EXPECT_FALSE(player->IsMoving());
    EXPECT_TRUE(player->CanUnlock());
    EXPECT_TRUE(player->CanGiveItem());
    // The swing to the right happened with the pointer still down, so it counts as the same walk
    // and raises no second start.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(world.assets().Find<BoolValue>("PlayerMovedOnce")->Value);
    EXPECT_EQ(world.Service<engine::Haptics>().Total(), 0);
    for (const engine::LogEntry& e : engine::Log::Get().Entries())
        EXPECT_EQ(e.level, engine::LogEntry::Level::Info) << e.message;
}
