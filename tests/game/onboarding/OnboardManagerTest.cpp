/*
 * Plays the tutorials from a fresh save and checks which markers show, where the camera looks,
 * when input is locked and which action raised each step. Actions are fired directly as events
 * inside Do, which labels the steps that follow, while Run and SecondsUntil move the world's
 * clock. Checks are in order of play, so each one depends on the time and state left by the lines
 * before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnboardRig.h"

using namespace onboardtest;
using Strings = std::vector<std::string>;

namespace {

// Runs frames until pred holds; the seconds it took, or -1 when it never held.
template <class Pred>
double SecondsUntil(Store& s, Pred pred, double limit) {
    const double t0 = s.world->time();
    // Adding 0.5 rounds to the nearest frame count instead of cutting down: a limit of 5 s gives
    // 300 frames.
    for (int i = 0; i < static_cast<int>(limit * 60 + 0.5); ++i) {
        // The check comes before the frame, so a condition that already holds gives 0 and no time
        // passes.
        if (pred()) return s.world->time() - t0;
        s.world->Frame(kFrame);
    }
    // The loop ends with a frame, whose result still needs one check. The -1 lies far from the
    // expected times, so a timeout fails the EXPECT_NEAR around it.
    return pred() ? s.world->time() - t0 : -1;
}

}  // namespace

TEST(MainTutorial, AFreshStartShowsTheFirstArrowAndTheMoveHintWhichTheFirstTouchHides) {
    TempDir dir;
    Store s(dir.path);
    // ShownMarkers lists names in alphabetical order, so expected lists must be sorted the same
    // way, not by step.
    EXPECT_EQ(s.ShownMarkers(), (Strings{"Arrow1", "MoveHint"}));
    EXPECT_EQ(s.CustomerCount(), 0);  // the spawner waits for the tutorial
    s.Run(10);
    EXPECT_EQ(s.CustomerCount(), 0);

    s.Do("touch", [&] { s.playerMovedOnce->SetMyValue(true); });  // what the joystick does
    EXPECT_FALSE(s.Shown("MoveHint"));
    EXPECT_TRUE(s.Shown("Arrow1"));
    // Touching the joystick hides the hint but does not count as a tutorial step.
    EXPECT_TRUE(s.steps.empty());
}

TEST(MainTutorial, BuyingTheFirstFieldBringsOneCustomerAndShowsItWithInputLocked) {
    TempDir dir;
    Store s(dir.path);
    s.Do("field", [&] { s.fieldTile->Unlocked.Invoke(); });
    EXPECT_TRUE(s.onboardDone->Value);
    EXPECT_FALSE(s.Shown("Arrow1"));
    EXPECT_EQ(s.steps, Strings{"field"});
    EXPECT_EQ(s.CustomerCount(), 1);
    EXPECT_EQ(s.amountInStore->Value, 1);
    Customer* customer = s.onboard->TutorialCustomer();
    ASSERT_NE(customer, nullptr);
    // Input is locked at once, half a second before the camera starts to move.
    EXPECT_EQ(s.inputWrites, std::vector<bool>{false});

    // The camera leaves the player after initialCamDelay and comes back customerFollowTime later.
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &customer->transform(); }, 5),
                kInitialCamDelay, 1e-6);
    EXPECT_FALSE(s.Shown("Arrow3a"));
    // The clock starts again where the previous wait ended, so this measures only the 3 s on the
    // customer, not the 3.5 s since the purchase.
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &s.player->transform(); }, 5),
                kCustomerFollowTime, 1e-6);
    // Comparing the whole history shows there was exactly one lock and one release, which a look
    // at the current value could not.
    EXPECT_EQ(s.inputWrites, (std::vector<bool>{false, true}));
    EXPECT_EQ(s.ShownMarkers(), (Strings{"Arrow3a", "Arrow3b", "MoveHint"}));

    s.Run(10);  // no further customer until the tutorial says so
    EXPECT_EQ(s.CustomerCount(), 1);
    EXPECT_EQ(s.steps.size(), 1u);
}

TEST(MainTutorial, OnlyTheFirstChangeOfTheCarriedAmountIsAStepEvenBeforeTheFirstField) {
    TempDir dir;
    Store s(dir.path);
    s.Do("carry", [&] { s.carrier->IncreaseAmountOfCarryingItems(1); });
    EXPECT_TRUE(s.Shown("Arrow4"));
    s.Do("carry again", [&] { s.carrier->IncreaseAmountOfCarryingItems(2); });
    s.Do("field", [&] { s.fieldTile->Unlocked.Invoke(); });
    s.Do("carry after", [&] { s.carrier->IncreaseAmountOfCarryingItems(1); });
    // The second and third change of the carried amount left no label, so only the first one
    // raised a step.
    EXPECT_EQ(s.steps, (Strings{"carry", "field"}));
}

// One long run on a single Store: the sprayer part starts from the state the main tutorial leaves
// behind, and the numbers in the final report depend on every action before it.
TEST(Tutorials, BothPlayedThroughRaiseEightStepsInOrderAndTheBridgeNumbersThem) {
    TempDir dir;
    Store s(dir.path);
    // The rig has already run one frame, so the service is up and level 1 and step 1 are open
    // before the first action.
    EXPECT_EQ(Reports(s.analytics()), (Strings{"gameplay", "level+ 1", "step+ 1"}));

    s.Do("field", [&] { s.fieldTile->Unlocked.Invoke(); });
    Customer* customer = s.onboard->TutorialCustomer();
    ASSERT_NE(customer, nullptr);
    // 3.6 s, just past the end of the customer showcase.
    s.Run(kInitialCamDelay + kCustomerFollowTime + 0.1);
    s.Do("carry", [&] { s.carrier->IncreaseAmountOfCarryingItems(1); });
    EXPECT_EQ(s.ShownMarkers(), (Strings{"Arrow3a", "Arrow3b", "Arrow4", "MoveHint"}));

    s.Do("task done", [&] { customer->OnTaskCompleted.Invoke(); });
    EXPECT_EQ(s.ShownMarkers(), (Strings{"Arrow5", "MoveHint"}));

    s.Do("leaves", [&] { customer->OnExitTheStore.Invoke(); });
    EXPECT_EQ(s.ShownMarkers(), (Strings{"Arrow6a", "Arrow6b", "MoveHint"}));
    // The rig switches this tile off; the customer's leaving is what brings it out.
    EXPECT_TRUE(s.shelfTile->gameObject()->activeSelf());
    // The tree is shown for 2 s after the usual delay.
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &s.tree->transform(); }, 5),
                kInitialCamDelay, 1e-6);
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &s.player->transform(); }, 5),
                2.0, 1e-6);
    EXPECT_TRUE(s.canUseInput->Value);

    // Taken as a base because the count need not be zero here: the test has only fired the
    // tutorial customer's exit event itself.
    const int before = s.CustomerCount();
    s.Do("shelf", [&] { s.shelfTile->Unlocked.Invoke(); });
    EXPECT_EQ(s.ShownMarkers(), Strings{"MoveHint"});
    EXPECT_TRUE(s.spawner->IsSelfSpawning());
    EXPECT_EQ(s.CustomerCount(), before + 1);  // the first one at once
    // One spawn delay of 4 s plus slack, enough for one more customer but not for two.
    s.Run(kSpawnDelay + 0.1);
    EXPECT_EQ(s.CustomerCount(), before + 2);

    // Sprayer tutorial.
    s.Do("sprayer", [&] { s.sprayerTile->Unlocked.Invoke(); });
    // The flag is set when the tile is bought, not when the tutorial ends, so a restart in between
    // does not run it again.
    EXPECT_TRUE(s.sprayerOnboardDone->Value);
    EXPECT_EQ(s.steps.size(), 6u);
    Field* first = s.fieldList[0];
    // Together with the 0.2 s below this brackets the poisoning between 7.4 s and 7.6 s after the
    // purchase.
    s.Run(7.4);
    EXPECT_FALSE(first->IsFieldPoisoned());
    s.Run(0.2);
    ASSERT_TRUE(first->IsFieldPoisoned());
    EXPECT_FALSE(s.fieldList[1]->IsFieldPoisoned());
    EXPECT_TRUE(s.Shown("ArrowPoisoned"));
    const glm::vec3 arrowAt = s.markers["ArrowPoisoned"]->transform().position();
    // FieldA stands at (4, 0, 6); the arrow takes its x and z, with y at 5.
    EXPECT_EQ(arrowAt, glm::vec3(4, 5, 6));
    EXPECT_FALSE(s.canUseInput->Value);
    // The wide tolerance is needed because the field was poisoned somewhere within the last 0.2 s,
    // so part of the 0.5 s delay may already be over.
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &first->transform(); }, 5),
                kInitialCamDelay, 0.2);
    EXPECT_FALSE(s.Shown("ArrowSprayer"));
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Shown("ArrowSprayer"); }, 5),
                2.0, 1e-6);
    EXPECT_EQ(s.Following(), &s.player->transform());
    EXPECT_TRUE(s.canUseInput->Value);

    // The player fetches the sprayer and cures the field.
    s.Do("fetch", [&] { s.spot->TriggerEntered(&s.sprayer->transform()); });
    // Entering only begins the cure. The step comes about a second later, during the wait below,
    // and still gets this label because doing keeps its value.
    s.Do("cured", [&] { first->TriggerEntered(&s.sprayer->transform()); });
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return !first->IsFieldPoisoned(); }, 5),
                kPoisonDuration, 0.05);
    EXPECT_EQ(s.steps.size(), 7u);
    EXPECT_FALSE(s.Shown("ArrowPoisoned"));
    EXPECT_TRUE(s.Shown("ArrowSprayer"));  // now it marks where to put it back
    EXPECT_FALSE(s.canUseInput->Value);
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &s.spot->transform(); }, 5),
                kInitialCamDelay, 1e-6);
    EXPECT_NEAR(SecondsUntil(
                    s, [&] { return s.Following() == &s.player->transform(); }, 5),
                2.0, 1e-6);
    EXPECT_TRUE(s.canUseInput->Value);

    // The same trigger as the fetch, but now after the cure, so it counts as putting the sprayer
    // back and raises the last step.
    s.Do("stored", [&] { s.spot->TriggerEntered(&s.sprayer->transform()); });
    EXPECT_EQ(s.ShownMarkers(), Strings{"MoveHint"});

    // The fetch is missing from the list: taking the sprayer raises no step.
    EXPECT_EQ(s.steps, (Strings{"field", "carry", "task done", "leaves", "shelf", "sprayer", "cured", "stored"}));
    // Every tile counts as a level, every step event as a tutorial step.
    EXPECT_EQ(Reports(s.analytics()), (Strings{"gameplay", "level+ 1", "step+ 1",  "level- 1", "level+ 2",
                                               "step- 1",  "step+ 2",  // field tile, then step 1
                                               "step- 2",  "step+ 3",  "step- 3",  "step+ 4",  "step- 4",
                                               "step+ 5",  "level- 2", "level+ 3", "step- 5",  "step+ 6",  // shelf tile
                                               "level- 3", "level+ 4", "step- 6",  "step+ 7",  // sprayer tile
                                               "step- 7",  "step+ 8",  "step- 8",  "step+ 9"}));

    // Nothing more: a second cure or another trip to the spot is no step.
    s.spot->TriggerEntered(&s.sprayer->transform());
    first->PoisonField();
    // The sprayer has not left the field since the first cure, so it goes out first to make the
    // next line a real entry.
    first->TriggerExited(&s.sprayer->transform());
    first->TriggerEntered(&s.sprayer->transform());
    s.Run(kPoisonDuration + 0.1);
    EXPECT_FALSE(first->IsFieldPoisoned());
    s.spot->TriggerEntered(&s.sprayer->transform());
    s.Run(5);
    EXPECT_EQ(s.steps.size(), 8u);
    EXPECT_EQ(s.ShownMarkers(), Strings{"MoveHint"});
}
