#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnboardRig.h"

using namespace onboardtest;
using Strings = std::vector<std::string>;

namespace {

// Plays the main tutorial to its end (step 7).
void PlayMainTutorial(Store& s) {
    s.fieldTile->Unlocked.Invoke();
    Customer* customer = s.onboard->TutorialCustomer();
    ASSERT_NE(customer, nullptr);
    s.Run(kInitialCamDelay + kCustomerFollowTime + 0.1);
    s.carrier->IncreaseAmountOfCarryingItems(1);
    customer->OnTaskCompleted.Invoke();
    customer->OnExitTheStore.Invoke();
    s.Run(kInitialCamDelay + 2.1);
    s.shelfTile->Unlocked.Invoke();
    ASSERT_EQ(s.steps.size(), 5u);
}

}  // namespace

TEST(TutorialRestart, MidTutorialTheScriptIsNotResumedAndCustomersComeOnTheirOwn) {
    TempDir dir;
    {
        Store first(dir.path);
        first.fieldTile->Unlocked.Invoke();
        first.Run(kInitialCamDelay + kCustomerFollowTime + 0.1);
        ASSERT_TRUE(first.Shown("Arrow3a"));  // closed after step 3
    }
    Store again(dir.path);
    EXPECT_TRUE(again.ShownMarkers().empty());
    EXPECT_TRUE(again.shelfTile->gameObject()->activeSelf());  // the step-6 tile stays available
    EXPECT_TRUE(again.spawner->IsSelfSpawning());
    EXPECT_EQ(again.CustomerCount(), 1);
    again.Run(kSpawnDelay + 0.1);
    EXPECT_EQ(again.CustomerCount(), 2);

    // Nothing of the main script reacts any more.
    again.fieldTile->Unlocked.Invoke();
    again.carrier->IncreaseAmountOfCarryingItems(1);
    again.shelfTile->Unlocked.Invoke();
    again.playerMovedOnce->SetMyValue(true);
    EXPECT_TRUE(again.steps.empty());
    EXPECT_TRUE(again.ShownMarkers().empty());
    EXPECT_TRUE(again.canUseInput->Value);
    EXPECT_EQ(Reports(again.analytics())[1], "level+ 2");  // no tutorial step opened at launch

    // The sprayer tutorial is still to come.
    again.sprayerTile->Unlocked.Invoke();
    EXPECT_EQ(again.steps.size(), 1u);
}

TEST(TutorialRestart, AfterTheSprayerTutorialStartedNothingOfItRunsAgain) {
    TempDir dir;
    {
        Store first(dir.path);
        PlayMainTutorial(first);
        first.sprayerTile->Unlocked.Invoke();  // S1; closed before the field is poisoned
        first.Run(1.0);
    }
    Store again(dir.path);
    again.Run(10);
    EXPECT_TRUE(again.ShownMarkers().empty());
    EXPECT_FALSE(again.fieldList[0]->IsFieldPoisoned());
    again.sprayerTile->Unlocked.Invoke();
    again.Run(10);
    EXPECT_FALSE(again.fieldList[0]->IsFieldPoisoned());
    EXPECT_TRUE(again.steps.empty());
    EXPECT_GE(again.CustomerCount(), 3);  // one at start, one per 4 s
}
