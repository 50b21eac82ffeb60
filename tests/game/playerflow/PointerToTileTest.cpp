// The player, driven only by the pointer, walks onto a money tile, pays it unit by unit,
// opens the next area, and finds it all still open after a restart without paying again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Input.h"
#include "tests/common/GameRig.h"
#include "tests/common/TempDir.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

namespace {

using farm::_01_Scripts::GameDataSystemScripts::IntValue;

using testutil::TempDir;

// One launch of the game on a save folder, set up as the program sets itself up.
struct Launch {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    explicit Launch(const std::string& saveDir) {
        farm::RegisterGameTypes();
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("playerflow"), true);
        world->Advance(0.1);
    }
    engine::Input& input() { return world->Service<engine::Input>(); }
    glm::vec3 PlayerAt() { return world->FindByPath("Player")->transform().position(); }
    bool Active(const char* path) { return world->FindByPath(path)->activeSelf(); }
    int Money() { return world->assets().Find<IntValue>("PlayerMoney")->Value; }
    /// Drags up the screen (north) until the player has walked to z, then lets go.
    void WalkNorthTo(float z) {
        input().PointerDown(540, 400);
        world->Advance(0.05);
        input().PointerMove(540, 600);
        for (int i = 0; i < 600 && PlayerAt().z < z; ++i) world->Frame(engine::World::kHeadlessFrame);
        input().PointerUp();
        world->Advance(0.1);
    }
};

}  // namespace

TEST(PlayerFlow, PointerDrivenPlayerUnlocksATileAndTheUnlockSurvivesARestart) {
    TempDir save;
    {
        Launch game(save.path);
        EXPECT_EQ(game.Money(), 20);
        EXPECT_FALSE(game.Active("Area/Bed"));
        game.WalkNorthTo(5.0f);
        EXPECT_NEAR(game.PlayerAt().x, 0.0f, 0.05f);  // straight up the screen is straight north
        EXPECT_GE(game.PlayerAt().z, 4.5f);
        game.world->Advance(3.0);
        EXPECT_EQ(game.Money(), 15);
        EXPECT_TRUE(game.Active("Tiles/FieldTile/Unlocked"));
        EXPECT_FALSE(game.Active("Tiles/FieldTile/Locked"));
        EXPECT_TRUE(game.Active("Area/Bed"));
        EXPECT_TRUE(game.Active("Area/NextTile"));
    }
    Launch again(save.path);
    EXPECT_EQ(again.Money(), 15);
    EXPECT_TRUE(again.Active("Tiles/FieldTile/Unlocked"));
    EXPECT_FALSE(again.Active("Tiles/FieldTile/Locked"));
    EXPECT_TRUE(again.Active("Area/Bed"));
    EXPECT_TRUE(again.Active("Area/NextTile"));
    again.WalkNorthTo(5.0f);  // standing on the open tile charges nothing
    again.world->Advance(3.0);
    EXPECT_EQ(again.Money(), 15);
}
