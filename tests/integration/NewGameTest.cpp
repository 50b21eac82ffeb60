// "New game" from the settings: the store's progress moves aside like --fresh, the player's
// settings stay, and the next start is a new store.
#include <gtest/gtest.h>

#include <filesystem>

#include "IntegrationUtil.h"
#include "StoreWorld.h"
#include "app/NewGame.h"
#include "engine/services/Audio.h"

using namespace integration;
namespace fs = std::filesystem;

TEST(NewGame, SetsTheProgressAsideKeepsTheSettingsAndStartsFresh) {
    TempDir t;
    const std::string dir = t / "save";
    int startMoney = 0;
    {
        StoreWorld s(dir, 1);
        startMoney = s.Value("PlayerMoney");
        auto* money = s.world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>("PlayerMoney");
        money->SetMyValue(777);
        s.world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::BoolValue>("HapticOn")->SetMyValue(false);
        auto& audio = s.world->Service<engine::Audio>();
        audio.UseSettings(&s.world->Service<engine::Persistence>().db());
        audio.SetMusicOn(false);
        audio.SetEffectsVolume(0.25f);
        s.world->Advance(0.1);
        std::string notice;
        ASSERT_TRUE(app::StartNewGame(*s.world, dir, &notice)) << notice;
        EXPECT_NE(notice.find("moved"), std::string::npos) << notice;
    }
    // The old save is kept beside the new one, never deleted, with the store as it was.
    std::string aside;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("save.db.old-", 0) == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    {
        TempDir back;
        fs::create_directories(back / "save");
        fs::copy_file(aside, fs::path(back / "save") / "save.db");
        StoreWorld old(back / "save", 1, /*fresh=*/false);
        EXPECT_EQ(old.Value("PlayerMoney"), 777) << "the progress set aside is whole";
    }

    StoreWorld again(dir, 1, /*fresh=*/false);
    EXPECT_EQ(again.Value("PlayerMoney"), startMoney);  // a new store
    EXPECT_FALSE(again.Flag("HapticOn"));               // the player's switch as he left it
    EXPECT_FALSE(again.Flag("OnboardDone"));
    auto& audio = again.world->Service<engine::Audio>();
    audio.UseSettings(&again.world->Service<engine::Persistence>().db());
    EXPECT_FALSE(audio.settings().musicOn);
    EXPECT_FLOAT_EQ(audio.settings().effectsVolume, 0.25f);
}

// The program starts again as it was started, less --fresh (the new save is already fresh).
TEST(NewGame, StartsTheProgramAgainAsItWasStartedLessFresh) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        V args, want;
    };
    const Case cases[] = {
        {"a window run", {"farmstore"}, {"farmstore"}},
        {"started fresh",
         {"farmstore", "--fresh", "--save-dir", "d", "--screen", "720x1280"},
         {"farmstore", "--save-dir", "d", "--screen", "720x1280"}},
        {"fresh given twice, at the end",
         {"farmstore", "--fresh", "--seed", "7", "--fresh"},
         {"farmstore", "--seed", "7"}},
        {"a save folder named --fresh",
         {"farmstore", "--save-dir", "--fresh", "--fresh"},
         {"farmstore", "--save-dir", "--fresh"}},
        {"a value option last, without its value", {"farmstore", "--fresh", "--seed"}, {"farmstore", "--seed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::RestartArguments(c.args), c.want);
    }
}
