// The search in front of the player: which gatherable is picked, when nothing is, and the
// re-check after a gather. Gatherable doubles end their gathers when the test says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GatheringRig.h"

using namespace gathertest;

namespace {

// One object placed in front of the player at the origin (the sphere is centred at z = 1.5
// with radius 1.5; a double's own collider adds 0.1).
struct Placed {
    glm::vec3 at;
    bool ready = true;
    bool hasRole = true;  // false: a plain collider on the searched layer
    int layer = kTreeLayer;
};

}  // namespace

TEST(GatheringChecker, PicksTheNearestReadyGatherableInTheSphere) {
    struct Case {
        const char* name;
        std::vector<Placed> placed;
        int expected;  // index into placed, -1 for none
    };
    const Case cases[] = {
        {"nearest is bare, the next ready one is cut", {{{0, 0, 1}, false}, {{0, 0, 2.8f}}, {{0.5f, 0, 2}}}, 2},
        {"distance counts from the player, not the sphere's centre", {{{0, 0, 1.5f}}, {{0, 0, 0.4f}}}, 1},
        {"a collider without the role is passed over", {{{0, 0, 1}, true, false}, {{0, 0, 2}}}, 1},
        {"nothing ready beyond the radius or off the layer", {{{0, 0, 3.8f}}, {{0, 0, 1}, true, true, 3}}, -1},
        {"nothing ready at all", {{{0, 0, 1}, false}, {{0, 0, 2}, false}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatherWorld w;
        std::vector<FakeGatherable*> fakes;
        for (size_t i = 0; i < c.placed.size(); ++i) {
            const Placed& p = c.placed[i];
            FakeGatherable* f = w.MakeFake("G" + std::to_string(i), p.at, nullptr, p.ready);
            f->gameObject()->SetLayer(p.layer);
            if (!p.hasRole) w.world.Destroy(f);
            fakes.push_back(p.hasRole ? f : nullptr);
        }
        w.world.Frame(kFrame);
        w.checker->CheckForGathering();
        for (size_t i = 0; i < fakes.size(); ++i) {
            if (!fakes[i]) continue;
            EXPECT_EQ(fakes[i]->gathers, static_cast<int>(i) == c.expected ? 1 : 0) << "G" << i;
        }
        EXPECT_EQ(w.checker->IsGathering(), c.expected >= 0);
    }
}

TEST(GatheringChecker, OnEqualDistancesTheEarlierHitIsCut) {
    for (bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst ? "left made first" : "right made first");
        GatherWorld w;
        FakeGatherable* first = w.MakeFake("First", {leftFirst ? -0.6f : 0.6f, 0, 1.5f});
        FakeGatherable* second = w.MakeFake("Second", {leftFirst ? 0.6f : -0.6f, 0, 1.5f});
        w.world.Frame(kFrame);
        w.checker->CheckForGathering();
        EXPECT_EQ(first->gathers, 1);
        EXPECT_EQ(second->gathers, 0);
    }
}

TEST(GatheringChecker, LooksAtNoMoreThanTenHits) {
    GatherWorld w;
    std::vector<FakeGatherable*> far;
    // Each nearer than the one before, so the tenth is the nearest of them.
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<float>(i);
        far.push_back(w.MakeFake("Far" + std::to_string(i), {0.1f * (k - 5), 0, 2.8f - 0.1f * k}));
    }
    // Nearer, but after the first ten in the query's order.
    FakeGatherable* near1 = w.MakeFake("Near1", {0, 0, 0.8f});
    FakeGatherable* near2 = w.MakeFake("Near2", {0, 0, 1.0f});
    w.world.Frame(kFrame);
    w.checker->CheckForGathering();
    EXPECT_EQ(near1->gathers, 0);
    EXPECT_EQ(near2->gathers, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(far[static_cast<size_t>(i)]->gathers, i == 9 ? 1 : 0) << i;
}

TEST(GatheringChecker, SearchesOnlyWhenFreeAndAllowed) {
    struct Case {
        const char* name;
        std::function<void(GatherWorld&, FakeGatherable&)> arrange;
        int expectedGathers;
        bool busyAfter;
    };
    const Case cases[] = {
        {"carrier full", [](GatherWorld& w, FakeGatherable&) { w.carrier->IncreaseAmountOfCarryingItems(10); }, 0,
         false},
        {"carrier over-full counts as full",
         [](GatherWorld& w, FakeGatherable&) { w.carrier->IncreaseAmountOfCarryingItems(11); }, 0, false},
        {"sprayer equipped", [](GatherWorld& w, FakeGatherable&) { w.playerRole->SetCanDoInteractions(false); }, 0,
         false},
        {"a gather already under way", [](GatherWorld& w, FakeGatherable&) { w.checker->CheckForGathering(); }, 1,
         true},
        {"a type no gatherer handles", [](GatherWorld& w, FakeGatherable& f) { f.type = w.apple; }, 0, false},
        {"an untyped gatherable", [](GatherWorld&, FakeGatherable& f) { f.type = nullptr; }, 0, false},
        {"a plant: its gatherer ends at once", [](GatherWorld& w, FakeGatherable& f) { f.type = w.plantKind; }, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatherWorld w;
        FakeGatherable* fake = w.MakeFake("G", {0, 0, 1.5f});
        w.world.Frame(kFrame);
        c.arrange(w, *fake);
        w.checker->CheckForGathering();
        EXPECT_EQ(fake->gathers, c.expectedGathers);
        EXPECT_EQ(w.checker->IsGathering(), c.busyAfter);
        EXPECT_EQ(w.Heavy(), c.busyAfter ? 1 : 0);
    }
}

TEST(GatheringChecker, PlantGatherEndsAtOnceAndFreesTheChecker) {
    GatherWorld w;
    FakeGatherable* plant = w.MakeFake("Plant", {0, 0, 1.5f}, w.plantKind);
    w.world.Frame(kFrame);
    w.checker->CheckForGathering();
    EXPECT_FALSE(w.checker->IsGathering());
    EXPECT_FALSE(w.axe->activeSelf());
    // The tree next to it is still reached once the plant is gone.
    plant->ready = false;
    FakeGatherable* tree = w.MakeFake("Tree", {0, 0, 2});
    w.world.Advance(0.2);
    EXPECT_EQ(tree->gathers, 1);
}

TEST(GatheringChecker, ChecksAgainATenthAfterAGatherOnlyWhileThePlayerStands) {
    for (bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking" : "standing");
        GatherWorld w;
        FakeGatherable* fake = w.MakeFake("G", {0, 0, 1.5f});
        w.world.Frame(kFrame);
        w.checker->CheckForGathering();
        ASSERT_EQ(fake->gathers, 1);
        // The gather goes to the player's raw item taker role.
        EXPECT_EQ(fake->lastTaker, static_cast<IRawItemTaker*>(w.playerRole));
        if (walking) w.StartWalking();
        ASSERT_EQ(w.joystick->IsPlayerMoving(), walking);

        const double end = w.world.time();
        fake->Finish();
        EXPECT_FALSE(w.checker->IsGathering());
        w.RunUntil(end, 0.1 - 2 * kFrame);
        EXPECT_EQ(fake->gathers, 1);
        w.RunUntil(end, 0.1 + 2 * kFrame);
        EXPECT_EQ(fake->gathers, walking ? 1 : 2);
        w.world.Advance(0.5);
        EXPECT_EQ(fake->gathers, walking ? 1 : 2);  // busy again (standing) or waiting to stop
    }
}
