#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldsRig.h"

using namespace fieldstest;

namespace {

using Calls = std::vector<std::string>;

// One field of 20 m with two beds and a 2 s cure; a sprayer waiting outside it.
struct OneField : FieldWorld {
    FieldParts a;
    Sprayer* sprayer;
    static constexpr glm::vec3 kOutside{0, 0, -30};
    static constexpr glm::vec3 kInside{0, 0, 0};

    explicit OneField(float cure = 2.0f) {
        a = MakeField("FieldA", {0, 0, 0}, 20, 2, cure);
        // An instance colour on the ground must come back with the material after a cure.
        a.ground->SetBaseColor({0.2f, 0.8f, 0.2f, 1});
        sprayer = MakeCharacter<Sprayer>("Sprayer", kOutside);
        world.Advance(0.1);
    }
};

}  // namespace

TEST(Field, PoisonBlocksTheBedsAndShowsThePoisonThenTheCureUndoesItInOrder) {
    OneField w;
    int cured = 0;
    w.a.field->OnFieldCured.Add([&] { ++cured; });
    EXPECT_FALSE(w.a.field->IsFieldPoisoned());
    EXPECT_EQ(w.a.field->GetItemTypeFromMyField(), w.corn);

    w.a.field->PoisonField();
    EXPECT_TRUE(w.a.field->IsFieldPoisoned());
    for (GivingZone* bed : w.a.beds) EXPECT_FALSE(bed->CanGiveItems());
    EXPECT_EQ(w.a.ground->SharedMaterial(), w.poison);
    EXPECT_TRUE(w.a.particle->IsPlaying());
    EXPECT_TRUE(w.a.canvas->activeSelf());
    EXPECT_FLOAT_EQ(w.a.Fill(), 1.0f);
    EXPECT_FLOAT_EQ(w.a.Remaining(), 2.0f);

    w.Place(w.sprayer, OneField::kInside);
    ASSERT_EQ(w.sprayer->calls, (Calls{"Entered(true) poisoned"}));
    EXPECT_EQ(w.a.field->CurrentFieldSprayer(), w.sprayer);
    const double curedAt = w.RunUntil([&] { return !w.a.field->IsFieldPoisoned(); }, 5.0);
    ASSERT_GT(curedAt, 0);
    // A moving sprayer cures in exactly the cure time, counted on the physics step.
    EXPECT_NEAR(w.sprayer->leftAt - w.sprayer->enteredAt, 2.0, 1e-3);

    // Told it left while the field still counted as poisoned, then the spray was stopped.
    EXPECT_EQ(w.sprayer->calls,
              (Calls{"Entered(true) poisoned", "Entered(false) poisoned", "Activate(false) healthy"}));
    for (GivingZone* bed : w.a.beds) EXPECT_TRUE(bed->CanGiveItems());
    EXPECT_EQ(w.a.ground->SharedMaterial(), w.grass);
    EXPECT_EQ(w.a.ground->BaseColor(), glm::vec4(0.2f, 0.8f, 0.2f, 1));
    EXPECT_FALSE(w.a.particle->IsPlaying());
    EXPECT_FALSE(w.a.canvas->activeSelf());
    EXPECT_FLOAT_EQ(w.a.Fill(), 0.0f);
    EXPECT_EQ(w.a.field->CurrentFieldSprayer(), nullptr);
    EXPECT_EQ(cured, 1);

    // Still inside, now healthy: walking out is a harvester's exit.
    w.Place(w.sprayer, OneField::kOutside);
    EXPECT_EQ(w.sprayer->calls.back(), "Entered(false) healthy");
    EXPECT_EQ(cured, 1);
}

TEST(Field, ASprayerStandingStillFreezesTheCure) {
    OneField w(2.0f);
    w.a.field->PoisonField();
    w.sprayer->moving = false;
    w.Place(w.sprayer, OneField::kInside);
    w.world.Advance(1.0);
    EXPECT_FLOAT_EQ(w.a.Fill(), 1.0f);
    EXPECT_FLOAT_EQ(w.a.Remaining(), 2.0f);

    w.sprayer->moving = true;
    w.world.Advance(0.5);
    w.sprayer->moving = false;
    w.world.Advance(2 * kFrame);  // the pause takes effect within a frame
    const float frozen = w.a.Remaining();
    EXPECT_LT(frozen, 2.0f);
    EXPECT_GT(frozen, 0.0f);
    EXPECT_FLOAT_EQ(w.a.Fill(), frozen / 2.0f);
    w.world.Advance(3.0);  // longer than the whole cure
    EXPECT_TRUE(w.a.field->IsFieldPoisoned());
    EXPECT_FLOAT_EQ(w.a.Remaining(), frozen);
    EXPECT_FLOAT_EQ(w.a.Fill(), frozen / 2.0f);

    // Moving again finishes it; the total moving time is the cure time.
    w.sprayer->moving = true;
    const double resumedAt = w.world.time();
    ASSERT_GT(w.RunUntil([&] { return !w.a.field->IsFieldPoisoned(); }, 3.0), 0);
    const double moved = 0.5 + (w.sprayer->leftAt - resumedAt);
    EXPECT_NEAR(moved, 2.0, 3 * kStep);
}

TEST(Field, ACureInterruptedByLeavingGoesOnFromTheRemainingTimeOnReturn) {
    OneField w(3.0f);
    w.a.field->PoisonField();
    w.Place(w.sprayer, OneField::kInside);
    w.world.Advance(1.0);
    w.Place(w.sprayer, OneField::kOutside);
    EXPECT_EQ(w.sprayer->calls, (Calls{"Entered(true) poisoned", "Entered(false) poisoned"}));
    EXPECT_EQ(w.a.field->CurrentFieldSprayer(), nullptr);
    const float remaining = w.a.Remaining();
    const float fill = w.a.Fill();
    ASSERT_LT(remaining, 3.0f);
    ASSERT_GT(remaining, 0.5f);
    EXPECT_FLOAT_EQ(fill, remaining / 3.0f);

    w.world.Advance(4.0);  // away: nothing moves, nothing is cured
    EXPECT_TRUE(w.a.field->IsFieldPoisoned());
    EXPECT_FLOAT_EQ(w.a.Remaining(), remaining);
    EXPECT_FLOAT_EQ(w.a.Fill(), fill);
    EXPECT_TRUE(w.a.canvas->activeSelf());

    w.Place(w.sprayer, OneField::kInside);
    ASSERT_GT(w.RunUntil([&] { return !w.a.field->IsFieldPoisoned(); }, 4.0), 0);
    // A new cure from what was left, over that many seconds (ending on the step that reaches
    // it), not the whole cure time.
    const double took = w.sprayer->leftAt - w.sprayer->enteredAt;
    EXPECT_GE(took, remaining - 1e-3);
    EXPECT_LE(took, remaining + kStep + 1e-3);
    EXPECT_EQ(w.sprayer->calls, (Calls{"Entered(true) poisoned", "Entered(false) poisoned", "Entered(true) poisoned",
                                       "Entered(false) poisoned", "Activate(false) healthy"}));
}

TEST(Field, APoisonedFieldIgnoresHarvestersSprayersWithoutTheSprayerAndASecondSprayer) {
    OneField w(2.0f);
    auto* empty = w.MakeCharacter<Sprayer>("NoSprayer", {5, 0, -30});
    empty->canSpray = false;
    auto* stocker = w.MakeCharacter<Harvester>("Stocker", {-5, 0, -30});
    auto* second = w.MakeCharacter<Sprayer>("Second", {0, 0, 30});
    w.world.Advance(0.1);
    w.a.field->PoisonField();

    w.Place(empty, {5, 0, 0});
    w.Place(stocker, {-5, 0, 0});
    w.world.Advance(0.5);
    EXPECT_FLOAT_EQ(w.a.Remaining(), 2.0f);  // nobody sprays

    w.Place(w.sprayer, OneField::kInside);
    w.Place(second, {0, 0, 3});
    w.world.Advance(0.5);
    w.Place(second, {0, 0, 30});
    EXPECT_EQ(w.a.field->CurrentFieldSprayer(), w.sprayer);
    EXPECT_LT(w.a.Remaining(), 2.0f);

    w.Place(empty, {5, 0, -30});
    w.Place(stocker, {-5, 0, -30});
    EXPECT_TRUE(empty->calls.empty());
    EXPECT_TRUE(stocker->calls.empty());
    EXPECT_TRUE(second->calls.empty());
    ASSERT_GT(w.RunUntil([&] { return !w.a.field->IsFieldPoisoned(); }, 3.0), 0);
    EXPECT_NEAR(w.sprayer->leftAt - w.sprayer->enteredAt, 2.0, 1e-3);
}

TEST(Field, AHealthyFieldTellsHarvestersAndStillDoesAfterBeingPoisonedWhileTheyWereInside) {
    OneField w(2.0f);
    auto* stocker = w.MakeCharacter<Harvester>("Stocker", {-5, 0, -30});
    w.world.Advance(0.1);
    w.Place(stocker, {-5, 0, 0});
    w.Place(w.sprayer, OneField::kInside);
    EXPECT_EQ(stocker->calls, (Calls{"Entered(true) healthy"}));
    EXPECT_EQ(w.sprayer->calls, (Calls{"Entered(true) healthy"}));

    // Poisoned under their feet: the beds stop at once, nobody is told anything yet.
    w.a.field->PoisonField();
    for (GivingZone* bed : w.a.beds) EXPECT_FALSE(bed->CanGiveItems());
    w.world.Advance(0.5);
    EXPECT_EQ(stocker->calls.size(), 1u);
    EXPECT_FLOAT_EQ(w.a.Remaining(), 2.0f);  // a sprayer already inside does not start a cure

    // Walking out, they hear that they left, so they put the sickle away and walk normally.
    w.Place(stocker, {-5, 0, -30});
    w.Place(w.sprayer, OneField::kOutside);
    EXPECT_EQ(stocker->calls, (Calls{"Entered(true) healthy", "Entered(false) poisoned"}));
    EXPECT_EQ(w.sprayer->calls, (Calls{"Entered(true) healthy", "Entered(false) poisoned"}));

    // Only once: walking in and out of the poisoned field again tells the harvester nothing.
    w.Place(stocker, {-5, 0, 0});
    w.Place(stocker, {-5, 0, -30});
    EXPECT_EQ(stocker->calls.size(), 2u);
}

TEST(Field, PoisoningAgainResetsTheRemainingTimeOfAnIdleField) {
    OneField w(2.0f);
    w.a.field->PoisonField();
    w.Place(w.sprayer, OneField::kInside);
    w.world.Advance(0.8);
    w.Place(w.sprayer, OneField::kOutside);
    ASSERT_LT(w.a.Fill(), 1.0f);

    w.a.field->PoisonField();
    EXPECT_FLOAT_EQ(w.a.Remaining(), 2.0f);
    EXPECT_FLOAT_EQ(w.a.Fill(), 1.0f);
    w.Place(w.sprayer, OneField::kInside);
    ASSERT_GT(w.RunUntil([&] { return !w.a.field->IsFieldPoisoned(); }, 3.0), 0);
    EXPECT_NEAR(w.sprayer->leftAt - w.sprayer->enteredAt, 2.0, 1e-3);
}

TEST(Field, AFieldWithoutBedsIsPoisonedAndCured) {
    FieldWorld w;
    FieldParts bare = w.MakeField("Bare", {0, 0, 0}, 10, 0, 0.5f);
    auto* sprayer = w.MakeCharacter<Sprayer>("Sprayer", {0, 0, -30});
    w.world.Advance(0.1);
    EXPECT_EQ(bare.field->GetItemTypeFromMyField(), nullptr);
    bare.field->PoisonField();
    w.Place(sprayer, {0, 0, 0});
    EXPECT_GT(w.RunUntil([&] { return !bare.field->IsFieldPoisoned(); }, 2.0), 0);
}

TEST(FieldsManager, RegistersStartedFieldsInOrderAndChoosesAmongThem) {
    FieldWorld w;
    EXPECT_EQ(FieldsManager::Instance(), w.manager);
    EXPECT_EQ(w.manager->GetRandomField(), nullptr);
    EXPECT_EQ(w.manager->GetFirstField(), nullptr);
    w.manager->AddField(w.world.CreateObject("NotAField"));
    w.manager->AddField(nullptr);
    EXPECT_TRUE(w.manager->activeFields.empty());

    FieldParts a = w.MakeField("A", {0, 0, 0}, 5, 0, 1);
    FieldParts b = w.MakeField("B", {10, 0, 0}, 5, 0, 1);
    FieldParts c = w.MakeField("C", {20, 0, 0}, 5, 0, 1);
    EXPECT_TRUE(w.manager->activeFields.empty());  // fields register when they start
    w.world.Advance(0.1);
    ASSERT_EQ(w.manager->activeFields.size(), 3u);
    EXPECT_EQ(w.manager->activeFields[0].Get(), a.field);
    EXPECT_EQ(w.manager->activeFields[1].Get(), b.field);
    EXPECT_EQ(w.manager->activeFields[2].Get(), c.field);
    EXPECT_EQ(w.manager->GetFirstField(), a.field);

    int drawn[3] = {0, 0, 0};
    for (int i = 0; i < 300; ++i) {
        Field* f = w.manager->GetRandomField();
        drawn[f == a.field ? 0 : f == b.field ? 1 : 2] += 1;
    }
    for (int n : drawn) EXPECT_GT(n, 60);
}
