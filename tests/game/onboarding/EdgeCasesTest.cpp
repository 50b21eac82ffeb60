/*
 * Puts the tutorial in situations a normal playthrough does not reach: no room for a customer, no
 * field, no sprayer spot, and the tutorial switched off or destroyed halfway. Each test builds a
 * Store on its own folder, fires tile, customer or field events by hand, and lets time pass with
 * Run. The checks are on what is left behind: markers, step events, the input flag and the camera
 * target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnboardRig.h"

using namespace onboardtest;
using Strings = std::vector<std::string>;

TEST(TutorialEdges, AStoreWithoutRoomForTheFirstCustomerGetsItAsSoonAsThereIsRoom) {
    // The tutorial would otherwise wait forever for a customer that never came.
    TempDir dir;
    Store::Options options;
    options.maxInStore = 0;
    Store s(dir.path, options);
    s.fieldTile->Unlocked.Invoke();
    EXPECT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.CustomerCount(), 0);
    EXPECT_TRUE(s.inputWrites.empty());  // no showcase of nobody
    s.Run(3);
    EXPECT_EQ(s.CustomerCount(), 0);

    s.maxInStore->SetMyValue(1);  // a shopping spot appeared
    // The extra 0.05 s puts the next retry surely inside the run.
    s.Run(OnboardManager::kRetryDelay + 0.05);
    EXPECT_EQ(s.CustomerCount(), 1);
    ASSERT_NE(s.onboard->TutorialCustomer(), nullptr);
    EXPECT_EQ(s.inputWrites, std::vector<bool>{false});
    s.Run(kInitialCamDelay + kCustomerFollowTime + 0.05);
    EXPECT_TRUE(s.Shown("Arrow3a"));
    // A retry that kept going after its success would bring a second customer within these 10 s.
    s.Run(10);
    EXPECT_EQ(s.CustomerCount(), 1);
}

TEST(TutorialEdges, ThePoisoningWaitsForAFieldWhenNoneHasRegistered) {
    TempDir dir;
    Store::Options options;
    options.withFields = false;
    Store s(dir.path, options);
    s.sprayerTile->Unlocked.Invoke();
    s.Run(9);
    EXPECT_FALSE(s.Shown("ArrowPoisoned"));
    EXPECT_TRUE(s.canUseInput->Value);

    s.fields = s.world->CreateObject("Fields")->AddComponent<FieldsManager>();
    // The rig adds this relay only along with its own fields, so the test has to add it, and
    // before AddField, or the manager would not hear of the new field.
    s.fieldChannel->OnSomeoneDied.Add([&s](engine::GameObject* o) { s.fields->AddField(o); });
    Field* late = s.AddField("LateField", {-2, 0, 3});
    s.Run(OnboardManager::kRetryDelay + 0.05);
    EXPECT_TRUE(late->IsFieldPoisoned());
    EXPECT_EQ(s.markers["ArrowPoisoned"]->transform().position(), glm::vec3(-2, 5, 3));
    EXPECT_EQ(s.onboard->PoisonedField(), late);
}

TEST(TutorialEdges, ACureWithoutASprayerSpotStillCountsAndLocksNothing) {
    TempDir dir;
    Store::Options options;
    options.withSpot = false;
    Store s(dir.path, options);
    s.sprayerTile->Unlocked.Invoke();
    // The poisoning delay, then 0.5 s before the camera leaves and 2 s on the field; the remaining
    // 0.1 s is slack.
    s.Run(OnboardManager::kSprayerPoisonDelay + kInitialCamDelay + 2.1);
    ASSERT_TRUE(s.Shown("ArrowSprayer"));
    s.fieldList[0]->OnFieldCured.Invoke();
    EXPECT_EQ(s.steps.size(), 2u);
    EXPECT_FALSE(s.Shown("ArrowPoisoned"));
    EXPECT_TRUE(s.canUseInput->Value);
    // Longer than the 2.5 s a showcase of the spot would take, so a late lock would show up here.
    s.Run(5);
    EXPECT_TRUE(s.canUseInput->Value);
}

TEST(TutorialEdges, ATutorialThatGoesAwayMidShowcaseGivesTheInputAndCameraBack) {
    // The input flag outlives the scene: left off, the joystick would stay dead.
    TempDir dir;
    Store s(dir.path);
    s.fieldTile->Unlocked.Invoke();
    // The camera is on the customer from 0.5 s to 3.5 s, so 1.0 s lands inside the showcase.
    s.Run(1.0);
    ASSERT_EQ(s.Following(), &s.onboard->TutorialCustomer()->transform());
    s.onboard->gameObject()->SetActive(false);
    EXPECT_TRUE(s.canUseInput->Value);
    EXPECT_EQ(s.Following(), &s.player->transform());
}

TEST(TutorialEdges, NothingCallsIntoADestroyedTutorial) {
    // The shared flags, tiles, the carrier and the customer all outlive it here.
    TempDir dir;
    Store s(dir.path);
    s.fieldTile->Unlocked.Invoke();
    Customer* customer = s.onboard->TutorialCustomer();
    ASSERT_NE(customer, nullptr);
    s.Run(kInitialCamDelay + kCustomerFollowTime + 0.1);
    customer->OnTaskCompleted.Invoke();
    customer->OnExitTheStore.Invoke();
    s.sprayerTile->Unlocked.Invoke();
    s.world->Destroy(s.onboard->gameObject());
    s.Run(OnboardManager::kSprayerPoisonDelay + 1);  // the pending poisoning goes with it

    // Each of these events had a tutorial handler while it lived; a handler still attached would
    // run on a destroyed object or add a fifth step.
    s.playerMovedOnce->SetMyValue(true);
    s.carrier->IncreaseAmountOfCarryingItems(1);
    s.shelfTile->Unlocked.Invoke();
    s.sprayerTile->Unlocked.Invoke();
    EXPECT_EQ(s.steps.size(), 4u);  // field, task, leaves, sprayer
    EXPECT_FALSE(s.fieldList[0]->IsFieldPoisoned());
}
