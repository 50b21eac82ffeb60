#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/content/TypeRegistry.h"
#include "engine/services/TextLabel.h"
#include "tests/common/GameRig.h"
#include "tests/common/TempDir.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;

namespace {

// The player's payer role over a saved money value, placed by content.
struct ContentPayer : engine::Component, farm::_01_Scripts::Interfaces::IUnlocker {
    IntValue* money = nullptr;
    bool HasMoney() override { return money && money->Value != 0; }
    void TakeMoney(int amount) override { money->SubtractAmount(amount); }
    bool CanUnlock() override { return true; }
    engine::Transform* GetMyTransform() override { return &transform(); }
};

using testutil::TempDir;

// One launch of the game on the save folder: a new world, the save opened, the store loaded.
struct Launch {
    std::unique_ptr<engine::World> world;
    GroundUnlockerMoney* tile = nullptr;
    IntValue* money = nullptr;
    int announced = 0;

    explicit Launch(const std::string& saveDir) {
        farm::RegisterGameTypes();
        engine::Register<ContentPayer>("TestPayer").Field("money", &ContentPayer::money);
        world = std::make_unique<engine::World>();
        testutil::OpenContentStore(*world, saveDir, testutil::SuiteContentDir("unlocks"));
        tile = Find("Tiles/FieldTile")->GetComponent<GroundUnlockerMoney>();
        money = dynamic_cast<IntValue*>(world->assets().Find("PlayerMoney"));
        auto* channel = dynamic_cast<farm::DataSystem::GameEvent*>(world->assets().Find("OnUnlockerUnlocked"));
        channel->OnSomeoneDied.Add([this](engine::GameObject*) { ++announced; });
        world->Advance(0.1);
    }

    engine::GameObject* Find(const std::string& path) const {
        engine::GameObject* o = world->FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool Active(const std::string& path) const { return Find(path)->activeSelf(); }
    std::string PriceText() const {
        return Find("Tiles/FieldTile/Locked/Price")->GetComponent<engine::TextLabel>()->Text();
    }
    /// Puts the payer onto the tile (or back off it) and lets the game run.
    void Stand(bool onTile, double seconds) {
        Find("Payer")->transform().SetPosition(onTile ? glm::vec3(0, 0, 0) : glm::vec3(0, 0, -6));
        world->Advance(seconds);
    }
};

}  // namespace

TEST(UnlockRestart, ATileKeepsWhatWasPaidAndComesBackUnlockedWithoutChargingAgain) {
    TempDir save;
    {
        Launch first(save.path);
        ASSERT_EQ(first.PriceText(), "10");
        ASSERT_EQ(first.money->Value, 20);
        first.Stand(true, 0.65);  // units leave at 0.2, 0.4 and 0.6 s
        first.Stand(false, 1.0);  // the three in flight still land
        EXPECT_EQ(first.tile->CurrentPrice(), 7);
        EXPECT_EQ(first.PriceText(), "7");
        EXPECT_EQ(first.money->Value, 17);
    }
    {
        Launch second(save.path);
        EXPECT_EQ(second.PriceText(), "7");  // a partly paid tile shows what is left
        EXPECT_EQ(second.money->Value, 17);
        second.Stand(true, 3.0);
        EXPECT_EQ(second.money->Value, 10);
        EXPECT_TRUE(second.tile->IsUnlocked());
        EXPECT_FALSE(second.Active("Tiles/FieldTile/Locked"));
        EXPECT_TRUE(second.Active("Tiles/FieldTile/Sign"));
        EXPECT_TRUE(second.Active("Area/Shelf"));
        EXPECT_TRUE(second.Active("Area/Register"));
        EXPECT_EQ(second.announced, 1);
    }
    Launch third(save.path);
    EXPECT_TRUE(third.tile->IsUnlocked());
    EXPECT_TRUE(third.Active("Tiles/FieldTile/Unlocked"));
    EXPECT_FALSE(third.Active("Tiles/FieldTile/Locked"));
    EXPECT_TRUE(third.Active("Tiles/FieldTile/Sign"));
    EXPECT_TRUE(third.Active("Area/Shelf"));
    EXPECT_TRUE(third.Active("Area/Register"));
    third.Stand(true, 3.0);
    EXPECT_EQ(third.money->Value, 10);
    EXPECT_EQ(third.announced, 0);
}

TEST(UnlockRestart, TilesAShowcaseHadNotShownYetComeBackButOtherTargetsKeepTheirState) {
    TempDir save;
    {
        Launch first(save.path);
        first.Stand(true, 3.0);
        ASSERT_TRUE(first.tile->IsUnlocked());
        ASSERT_TRUE(first.Active("Tiles/NextTile"));
        // As a showcase cut off by closing the game leaves them: saved unlocked, the rest not shown.
        first.Find("Tiles/NextTile")->SetActive(false);
        first.Find("Area/Register")->SetActive(false);
        first.world->Advance(0.1);
    }
    Launch second(save.path);
    EXPECT_TRUE(second.tile->IsUnlocked());
    EXPECT_TRUE(second.Active("Tiles/NextTile"));
    EXPECT_FALSE(second.Active("Tiles/NextTile/Unlocked"));
    EXPECT_FALSE(second.Active("Area/Register"));
    EXPECT_TRUE(second.Active("Area/Shelf"));
    EXPECT_EQ(second.announced, 0);
}

// The game killed at any frame of a payment chain: on the next launch every unit that left
// the player counts as paid, the tile can still be bought and nothing is charged twice.
TEST(UnlockRestart, AKillAtAnyFrameOfAPaymentLosesNothing) {
    TempDir save;
    std::vector<std::string> snapshots;
    {
        Launch run(save.path);
        run.Find("Payer")->transform().SetPosition({0, 0, 0});
        // A kill leaves what the frames before it committed: a copy of the files between frames.
        for (int frame = 0; !run.tile->IsUnlocked() || frame < 200; ++frame) {
            ASSERT_LT(frame, 400) << "the tile was never bought";
            run.world->Frame(engine::World::kHeadlessFrame);
            const std::string copy = save.path + "/kill" + std::to_string(frame);
            std::filesystem::create_directories(copy);
            for (const char* f : {"save.db", "save.db-wal"})
                if (std::filesystem::exists(save.path + "/" + f))
                    std::filesystem::copy_file(save.path + "/" + f, copy + "/" + f);
            snapshots.push_back(copy);
        }
    }
    for (size_t frame = 0; frame < snapshots.size(); ++frame) {
        SCOPED_TRACE("killed after frame " + std::to_string(frame));
        Launch next(snapshots[frame]);
        const int paid = next.tile->IsUnlocked() ? 10 : 10 - next.tile->CurrentPrice();
        EXPECT_EQ(next.money->Value + paid, 20) << "money in the purse plus money in the tile";
        next.Stand(true, 4.0);
        EXPECT_TRUE(next.tile->IsUnlocked());
        EXPECT_EQ(next.money->Value, 10);
        EXPECT_LE(next.announced, 1);
        if (HasFailure()) break;
    }
}
