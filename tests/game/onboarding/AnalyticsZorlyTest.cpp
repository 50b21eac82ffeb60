#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"

#include "OnboardTestUtil.h"
#include "_01_Scripts/AnalyticsZorly.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"

using farm::AnalyticsZorly;
using farm::_01_Scripts::GameDataSystemScripts::BoolValue;
using namespace onboardtest;
using Strings = std::vector<std::string>;

namespace {

// One launch on a save folder: the store opened, the tutorial flag, and the bridge.
struct Launch {
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    BoolValue* onboardDone;
    AnalyticsZorly* bridge = nullptr;

    explicit Launch(const std::string& dir, bool tutorialDone = false) {
        farm::RegisterGameTypes();
        std::string notice;
        EXPECT_TRUE(world->Service<engine::Persistence>().Open(dir, false, &notice)) << notice;
        onboardDone = world->assets().Create<BoolValue>("OnboardDone");
        onboardDone->defaultValue = tutorialDone;
    }
    engine::Analytics& analytics() { return world->Service<engine::Analytics>(); }
    engine::SaveDatabase& store() { return world->Service<engine::Persistence>().db(); }
    Strings reports() { return Reports(analytics()); }

    /// Puts the bridge into the scene (it wakes at once).
    AnalyticsZorly* AddBridge() {
        engine::GameObject* o = world->CreateObjectQuiet("Analytics");
        bridge = o->AddComponent<AnalyticsZorly>();
        bridge->onboardDone = onboardDone;
        world->Wake(o);
        return bridge;
    }
};

}  // namespace

TEST(AnalyticsBridge, FirstLaunchWaitsForTheServiceThenReportsTheStartOfPlay) {
    TempDir dir;
    Launch launch(dir.path);
    launch.AddBridge();  // the service is created here and comes up next frame
    EXPECT_TRUE(launch.reports().empty());
    EXPECT_EQ(launch.bridge->UnlockLevel(), 0);
    EXPECT_EQ(launch.analytics().OnInitialized.Count(), 1u);

    launch.world->Frame(kFrame);
    ASSERT_TRUE(launch.analytics().IsInitialized());
    EXPECT_EQ(launch.reports(), (Strings{"gameplay", "level+ 1", "step+ 1"}));
    EXPECT_EQ(launch.bridge->UnlockLevel(), 1);
    EXPECT_EQ(launch.bridge->TutorialStepLevel(), 1);
    EXPECT_EQ(launch.analytics().OnInitialized.Count(), 0u);

    launch.world->Advance(1.0);  // set-up runs once
    EXPECT_EQ(launch.reports().size(), 3u);
}

TEST(AnalyticsBridge, AServiceAlreadyUpMeansSetUpAtLoadWithoutAHandler) {
    TempDir dir;
    Launch launch(dir.path);
    launch.analytics();
    launch.world->Advance(0.1);
    ASSERT_TRUE(launch.analytics().IsInitialized());

    const uint64_t frame = launch.world->frameCount();
    launch.AddBridge();
    EXPECT_EQ(launch.world->frameCount(), frame);
    EXPECT_EQ(launch.reports(), (Strings{"gameplay", "level+ 1", "step+ 1"}));
    EXPECT_EQ(launch.analytics().OnInitialized.Count(), 0u);
}

TEST(AnalyticsBridge, EachUnlockClosesALevelAndOpensTheNextAndTheCountSurvivesARestart) {
    TempDir dir;
    {
        Launch launch(dir.path);
        launch.AddBridge();
        launch.world->Frame(kFrame);
        for (int i = 0; i < 3; ++i) launch.bridge->UnlockerUnlocked(nullptr);
        EXPECT_EQ(launch.reports(), (Strings{"gameplay", "level+ 1", "step+ 1", "level- 1", "level+ 2", "level- 2",
                                             "level+ 3", "level- 3", "level+ 4"}));
        EXPECT_EQ(launch.store().GetInt("farmerUnlockLevel", -1), 4);
        EXPECT_FALSE(launch.store().HasSetting("tutorialStepLevel"));
    }
    // The open level is reported as started again at the next launch.
    Launch again(dir.path);
    again.AddBridge();
    again.world->Frame(kFrame);
    EXPECT_EQ(again.reports(), (Strings{"gameplay", "level+ 4", "step+ 1"}));
}

TEST(AnalyticsBridge, TutorialStepsAreNumberedOnAndReopenedOnlyWhileTheTutorialRuns) {
    TempDir dir;
    {
        Launch launch(dir.path);
        launch.AddBridge();
        launch.world->Frame(kFrame);
        launch.bridge->OnTutorialStepCompleted();
        launch.bridge->OnTutorialStepCompleted();
        EXPECT_EQ(launch.reports(),
                  (Strings{"gameplay", "level+ 1", "step+ 1", "step- 1", "step+ 2", "step- 2", "step+ 3"}));
        EXPECT_EQ(launch.store().GetInt("tutorialStepLevel", -1), 3);
    }
    // After the main tutorial: no step opened at launch, but later steps (the sprayer's)
    // still count on from the stored number.
    Launch later(dir.path, /*tutorialDone*/ true);
    later.store().SetInt("farmerUnlockLevel", 6);
    later.AddBridge();
    later.world->Frame(kFrame);
    EXPECT_EQ(later.reports(), (Strings{"gameplay", "level+ 6"}));
    later.bridge->OnTutorialStepCompleted();
    // The completion carries no number of its own; none was opened in this launch.
    EXPECT_EQ(later.reports(), (Strings{"gameplay", "level+ 6", "step-", "step+ 4"}));
    EXPECT_EQ(later.store().GetInt("tutorialStepLevel", -1), 4);
}

TEST(AnalyticsBridge, WhatHappensBeforeSetUpIsCountedButNotReported) {
    // An unlock or a step before the service is up must neither vanish from the numbering
    // nor overwrite the stored count with a fresh one.
    TempDir dir;
    Launch launch(dir.path);
    launch.store().SetInt("farmerUnlockLevel", 5);
    launch.AddBridge();
    launch.bridge->UnlockerUnlocked(nullptr);
    launch.bridge->OnTutorialStepCompleted();
    EXPECT_TRUE(launch.reports().empty());
    EXPECT_EQ(launch.store().GetInt("farmerUnlockLevel", -1), 6);
    EXPECT_EQ(launch.store().GetInt("tutorialStepLevel", -1), 2);

    launch.world->Frame(kFrame);
    EXPECT_EQ(launch.reports(), (Strings{"gameplay", "level+ 6", "step+ 2"}));
}

TEST(AnalyticsBridge, ABridgeDisabledWhileWaitingCatchesUpWhenEnabledAgain) {
    TempDir dir;
    Launch launch(dir.path);
    launch.AddBridge();
    launch.bridge->SetEnabled(false);
    EXPECT_EQ(launch.analytics().OnInitialized.Count(), 0u);
    launch.world->Advance(0.1);
    ASSERT_TRUE(launch.analytics().IsInitialized());
    EXPECT_TRUE(launch.reports().empty());

    // The service tells only once; the bridge must not wait for a second notice.
    launch.bridge->SetEnabled(true);
    EXPECT_EQ(launch.reports(), (Strings{"gameplay", "level+ 1", "step+ 1"}));
    launch.bridge->SetEnabled(false);
    launch.bridge->SetEnabled(true);
    EXPECT_EQ(launch.reports().size(), 3u);
}
