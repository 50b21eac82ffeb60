// A tree cut by a standing player: pieces from the last, items into the carrier, the bare
// tree regrowing, and never more items than the carrier has room for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GatheringRig.h"

using namespace gathertest;

namespace {

// Runs frames until pred holds (at most `limit` seconds); returns the game time it held at.
double RunUntilTrue(GatherWorld& w, const std::function<bool()>& pred, double limit = 10) {
    const double start = w.world.time();
    while (!pred()) {
        if (w.world.time() > start + limit) {
            ADD_FAILURE() << "condition not reached within " << limit << " s";
            break;
        }
        w.world.Frame(kFrame);
    }
    return w.world.time();
}

}  // namespace

TEST(CollectableTree, ThreeCutsOfAThreePieceTreeYieldSixItems) {
    GatherWorld w;
    CollectableTree* tree = w.MakeTree("Tree", {0, 0, 2});
    w.world.Frame(kFrame);
    EXPECT_FALSE(w.axe->activeSelf());  // hidden until a cut

    const double t0 = w.world.time();
    w.checker->CheckForGathering();
    EXPECT_TRUE(w.checker->IsGathering());
    EXPECT_TRUE(w.axe->activeSelf());
    EXPECT_EQ(w.animator->CurrentState(), TreeGatherer::TreeCut);
    EXPECT_EQ(w.Heavy(), 1);

    // The last piece goes when the delay and the shake are over, not before.
    w.RunUntil(t0, kCut - 0.05);
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 2));
    EXPECT_EQ(w.carrier->AmountOfCarryingItems(), 0);
    const double end1 = RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 2); });
    EXPECT_NEAR(end1 - t0, kCut, 2 * kFrame);
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 0));
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 1));
    EXPECT_FALSE(w.axe->activeSelf());
    EXPECT_FALSE(w.checker->IsGathering());
    EXPECT_EQ(w.carrier->AmountOfCarryingItems(), 2);  // both reserved in the same step
    EXPECT_TRUE(tree->IsGatherable());

    // Standing still: the next cut starts a tenth of a second later.
    const double start2 = RunUntilTrue(w, [&] { return w.checker->IsGathering(); });
    EXPECT_NEAR(start2 - end1, 0.1, 2 * kFrame);
    RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 1); });
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 0));
    EXPECT_TRUE(tree->IsGatherable());

    // The third cut takes the last piece: the tree is not ready from its start on.
    RunUntilTrue(w, [&] { return w.checker->IsGathering(); });
    EXPECT_FALSE(tree->IsGatherable());
    const double start3 = w.world.time();
    w.RunUntil(start3, kCut - 0.1);
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 0));
    EXPECT_FALSE(tree->IsGatherable());
    RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 0); });
    EXPECT_EQ(w.carrier->AmountOfCarryingItems(), 6);

    // Every item lands in the stack; a bare tree offers nothing more.
    w.world.Advance(kJump + kTake + 1.0);
    EXPECT_EQ(w.Arrived(), 6);
    EXPECT_EQ(w.Produced(), 6);
    EXPECT_EQ(w.LooseItems(), 0);
    EXPECT_EQ(w.carrier->FreeCarryingSlots(), 4);
    EXPECT_EQ(w.Heavy(), 3);
    EXPECT_FALSE(w.checker->IsGathering());
    EXPECT_FALSE(tree->IsGatherable());
}

TEST(CollectableTree, RegrowsAfterItsDelayAndIsReadyOnlyWhenGrown) {
    GatherWorld w;
    // The first piece was placed at half size.
    CollectableTree* t = w.MakeTree("Tree", {0, 0, 2}, 2, 1, nullptr, glm::vec3(0.5f));
    w.world.Frame(kFrame);

    w.checker->CheckForGathering();
    const double bare = RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(t, 0); });
    EXPECT_FALSE(GatherWorld::PieceActive(t, 1));
    EXPECT_FALSE(t->IsGatherable());

    // Bare for the whole delay.
    w.RunUntil(bare, kRegrowDelay - 0.05);
    EXPECT_FALSE(GatherWorld::PieceActive(t, 0));
    EXPECT_FALSE(t->IsGatherable());

    // Then every piece is back at once, growing from nothing, and not ready while it grows.
    w.RunUntil(bare, kRegrowDelay + 0.05);
    EXPECT_TRUE(GatherWorld::PieceActive(t, 0));
    EXPECT_TRUE(GatherWorld::PieceActive(t, 1));
    EXPECT_LT(t->collectablePieces[1]->localScale().x, 0.2f);
    w.RunUntil(bare, kRegrowDelay + kRegrowTime - 0.05);
    EXPECT_FALSE(t->IsGatherable());
    EXPECT_LT(t->collectablePieces[1]->localScale().x, 1.0f);

    w.RunUntil(bare, kRegrowDelay + kRegrowTime + 0.05);
    EXPECT_TRUE(t->IsGatherable());
    EXPECT_FLOAT_EQ(t->collectablePieces[1]->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(t->collectablePieces[0]->localScale().x, 0.5f);  // back to its placed size

    // Nothing searched while it grew; asked again, the standing player cuts it again.
    EXPECT_FALSE(w.checker->IsGathering());
    w.checker->CheckForGathering();
    EXPECT_TRUE(w.checker->IsGathering());
    RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(t, 1); });
    EXPECT_EQ(w.Produced(), 3);
}

TEST(CollectableTree, ACutNeverReservesMoreThanTheCarrierHasFree) {
    struct Case {
        const char* name;
        int capacity;
        int perPiece;
        int takenDuringCut;  // slots another station reserves while the tree shakes
        int expectedItems;
    };
    const Case cases[] = {
        {"one free slot, three items per piece", 1, 3, 0, 1},
        {"exactly enough room", 2, 2, 0, 2},
        {"room taken while the tree shakes", 3, 3, 2, 1},
        {"carrier filled while the tree shakes", 2, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatherWorld w(c.capacity);
        CollectableTree* tree = w.MakeTree("Tree", {0, 0, 2}, 3, c.perPiece);
        w.world.Frame(kFrame);
        w.checker->CheckForGathering();
        ASSERT_TRUE(w.checker->IsGathering());
        w.world.Advance(0.1);
        if (c.takenDuringCut > 0) w.carrier->IncreaseAmountOfCarryingItems(c.takenDuringCut);

        RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 2); });
        EXPECT_EQ(w.carrier->AmountOfCarryingItems(), c.takenDuringCut + c.expectedItems);
        EXPECT_EQ(w.carrier->FreeCarryingSlots(), 0);

        // With the carrier full the standing player stops: the other pieces stay.
        w.world.Advance(kJump + kTake + 2 * kCut);
        EXPECT_EQ(w.Produced(), c.expectedItems);
        EXPECT_EQ(w.Arrived(), c.expectedItems);
        EXPECT_EQ(w.LooseItems(), 0);
        EXPECT_GE(w.minFree, 0);
        EXPECT_FALSE(w.checker->IsGathering());
        EXPECT_TRUE(GatherWorld::PieceActive(tree, 1));
        EXPECT_TRUE(tree->IsGatherable());
    }
}

TEST(CollectableTree, ZeroYieldCutTakesAPieceAndHiddenPiecesAreSkipped) {
    GatherWorld w;
    CollectableTree* tree = w.MakeTree("Tree", {0, 0, 2}, 3, 0);
    // Hidden in the scene: the cut takes the last piece that is still shown.
    dynamic_cast<engine::GameObject*>(tree->collectablePieces[2]->Owner())->SetActive(false);
    w.world.Frame(kFrame);
    w.checker->CheckForGathering();
    RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 1); });
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 0));
    EXPECT_EQ(w.carrier->AmountOfCarryingItems(), 0);
    EXPECT_EQ(w.Produced(), 0);
    EXPECT_EQ(w.LooseItems(), 0);
}

TEST(CollectableTree, TemplateWithoutAnItemLeavesInertCopiesAndReservesNothing) {
    GatherWorld w;
    ItemTemplate notAnItem("AppleItem", nullptr);  // same name, so LooseItems counts its copies
    w.MakeTree("Tree", {0, 0, 2}, 1, 2, &notAnItem);
    w.world.Frame(kFrame);
    w.checker->CheckForGathering();
    w.world.Advance(kCut + kJump + 0.2);
    EXPECT_EQ(w.carrier->AmountOfCarryingItems(), 0);
    EXPECT_EQ(w.Produced(), 0);
    EXPECT_EQ(w.LooseItems(), 2);
    int warnings = 0;
    for (const auto& e : engine::Log::Get().Entries())
        warnings += e.message.find("toSpawnAfterCut \"AppleItem\" has no Item component") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(CollectableTree, PlayerWalkingOffDuringACutStillGetsItsItemsButNoNewSearch) {
    GatherWorld w;
    CollectableTree* tree = w.MakeTree("Tree", {0, 0, 2});
    w.world.Frame(kFrame);
    w.checker->CheckForGathering();
    w.StartWalking();
    ASSERT_TRUE(w.joystick->IsPlayerMoving());

    RunUntilTrue(w, [&] { return !GatherWorld::PieceActive(tree, 2); });
    EXPECT_FALSE(w.checker->IsGathering());
    w.world.Advance(kJump + kTake + 1.0);
    EXPECT_TRUE(w.joystick->IsPlayerMoving());
    EXPECT_EQ(w.Arrived(), 2);
    // No re-check was scheduled: the next piece is still there.
    EXPECT_TRUE(GatherWorld::PieceActive(tree, 1));
    EXPECT_FALSE(w.checker->IsGathering());
}
