// The tutorial as content wires it: the player on the pointer touches the screen and walks
// onto the first tile; the bridge hears the tile and the step through the scene's relays.
// After a restart the script is not resumed and customers come by themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"
#include "engine/services/Input.h"
#include "engine/services/PlayCamera.h"
#include "tests/common/GameRig.h"

#include "OnboardTestUtil.h"
#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"

namespace {

using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Managers::CustomerSpawner;
using Strings = std::vector<std::string>;

// The order counts: ShownMarkers keeps it and the test compares whole lists, so moving an entry
// here changes what the expectations must say.
const char* const kMarkers[] = {"UI/MoveHint",    "Markers/Arrow1", "Markers/Arrow3",       "Markers/Arrow4",
                                "Markers/Arrow5", "Markers/Arrow6", "Markers/ArrowSprayer", "Markers/ArrowPoisoned"};

// One launch of the game on a save folder, set up as the program sets itself up.
struct Launch {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    explicit Launch(const std::string& saveDir) {
        // Runs once per Launch, so twice in the test below; the registration has to bear being
        // repeated in one process.
        farm::RegisterGameTypes();
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("onboarding"), true);
        // The short advance lets the scene start, so the first checks already see its markers and
        // reports.
        world->Advance(0.1);
    }
    engine::Input& input() { return world->Service<engine::Input>(); }
    // A missing path fails the test by name but does not stop it, and the null is handed on.
    // Callers here dereference the result at once, so a path passed in has to exist in the
    // content.
    engine::GameObject* Find(const char* path) {
        engine::GameObject* o = world->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Reads the object's own switch, not whether its parents are shown.
    bool Active(const char* path) { return Find(path)->activeSelf(); }
    Strings ShownMarkers() {
        Strings out;
        for (const char* m : kMarkers)
            if (Active(m)) out.push_back(m);
        return out;
    }
    BoolValue* Flag(const char* name) { return world->assets().Find<BoolValue>(name); }
    int Customers() {
        int n = 0;
        world->ForEachObject([&](engine::GameObject& o) { n += o.GetComponent<Customer>() ? 1 : 0; });
        return n;
    }
    Strings Reports() { return onboardtest::Reports(world->Service<engine::Analytics>()); }
    engine::Transform* Following() { return Find("PlayCam")->GetComponent<engine::PlayCamera>()->FollowTarget(); }
};

}  // namespace

TEST(TutorialScene, TheFirstTouchAndTheFirstTileDriveTheTutorialAndARestartDoesNotRepeatIt) {
    // Declared outside the inner block so that the folder outlives the first launch and the second
    // one opens the same save.
    onboardtest::TempDir save;
    {
        // Lives in its own block: the first world is destroyed before the second launch opens the
        // folder, as when the program is closed and started again.
        Launch game(save.path);
        EXPECT_EQ(game.ShownMarkers(), (Strings{"UI/MoveHint", "Markers/Arrow1"}));
        EXPECT_EQ(game.Reports(), (Strings{"gameplay", "level+ 1", "step+ 1"}));

        // A press without any drag is enough to set the flag and take the move hint away; the
        // first arrow stays.
        game.input().PointerDown(540, 400);
        game.world->Advance(0.05);
        EXPECT_TRUE(game.Flag("PlayerMovedOnce")->Value);
        EXPECT_EQ(game.ShownMarkers(), Strings{"Markers/Arrow1"});

        game.input().PointerMove(540, 600);  // straight up the screen: north, onto the tile
        engine::GameObject* player = game.Find("Player");
        // Walks until z reaches 5, with 600 frames as the limit so that a stuck player ends in a
        // failed check further down instead of an endless loop.
        for (int i = 0; i < 600 && player->transform().position().z < 5.0f; ++i) game.world->Frame(onboardtest::kFrame);
        // The finger has to go up before the wait: the player refuses to pay while the joystick
        // counts it as moving.
        game.input().PointerUp();
        auto* tile = game.Find("Tiles/FieldTile")->GetComponent<GroundUnlockerMoney>();
        // Stops in the very frame that unlocks the tile, so the checks below see the state right
        // after the unlock, with the showcase still running.
        for (int i = 0; i < 5 * 60 && !tile->IsUnlocked(); ++i) game.world->Frame(onboardtest::kFrame);
        ASSERT_TRUE(tile->IsUnlocked());

        EXPECT_TRUE(game.Flag("OnboardDone")->Value);
        EXPECT_FALSE(game.Flag("CanUseInput")->Value);
        EXPECT_EQ(game.Customers(), 1);
        EXPECT_EQ(game.ShownMarkers(), Strings{});
        // The list is cumulative and ordered: the level entries for 1 and 2 come before the step
        // entries for 1 and 2.
        EXPECT_EQ(game.Reports(),
                  (Strings{"gameplay", "level+ 1", "step+ 1", "level- 1", "level+ 2", "step- 1", "step+ 2"}));

        // A touch during the showcase moves nobody.
        const glm::vec3 at = player->transform().position();
        game.input().PointerDown(540, 400);
        game.input().PointerMove(700, 400);
        game.world->Advance(1.0);
        game.input().PointerUp();
        EXPECT_EQ(player->transform().position(), at);
        EXPECT_NE(game.Following(), &player->transform());

        // With the second spent above, this makes about four seconds since the unlock, by which
        // time the camera is back on the player and input is allowed again.
        game.world->Advance(3.0);
        EXPECT_EQ(game.Following(), &player->transform());
        EXPECT_TRUE(game.Flag("CanUseInput")->Value);
        EXPECT_EQ(game.ShownMarkers(), Strings{"Markers/Arrow3"});
        EXPECT_FALSE(game.Active("Tiles/ShelfTile"));
    }

    Launch again(save.path);
    EXPECT_EQ(again.ShownMarkers(), Strings{});
    EXPECT_TRUE(again.Active("Tiles/ShelfTile"));
    EXPECT_TRUE(again.Find("Tiles/FieldTile")->GetComponent<GroundUnlockerMoney>()->IsUnlocked());
    // The new world starts a new list: level 2 is reported, and no step entry appears because the
    // script does not run.
    EXPECT_EQ(again.Reports(), (Strings{"gameplay", "level+ 2"}));
    EXPECT_TRUE(again.Find("Spawner")->GetComponent<CustomerSpawner>()->IsSelfSpawning());
    EXPECT_EQ(again.Customers(), 1);
    // One customer is there at start; the second has to come within 4.1 s without anything being
    // touched.
    again.world->Advance(4.1);
    EXPECT_EQ(again.Customers(), 2);
    EXPECT_EQ(again.Reports().size(), 2u);  // no tutorial step along the way
}
