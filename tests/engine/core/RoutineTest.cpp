/*
 * Checks when routines and delayed calls run and what ends them. Waiter's routines note the
 * world's clock at each resume, and the tests compare those times and their number after advancing
 * a World by a known span. Counts follow from 60 frames a second: 0.5 s is 30 frames, plus the
 * entry made at the start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Waiter : Component {
    std::vector<double> wakes;
    // The second wait begins when the first ends, so with s = 0.5 the entries are 0.5 and 1.0.
    Routine WaitTwice(float s) {
        co_await WaitSeconds{s};
        wakes.push_back(world().time());
        co_await WaitSeconds{s};
        wakes.push_back(world().time());
    }
    Routine EveryFrame() {
        for (;;) {
            wakes.push_back(world().time());
            co_await WaitFrame{};
        }
    }
    // Waits before it records, so unlike EveryFrame it leaves no entry at the start.
    Routine EveryStep() {
        for (;;) {
            co_await WaitFixedStep{};
            wakes.push_back(world().fixedTime());
        }
    }
};

}  // namespace

TEST(Routine, WaitsInGameTimeAndRunsAtOnceToItsFirstWait) {
    World w;
    auto* c = w.CreateObject("X")->AddComponent<Waiter>();
    c->StartRoutine(c->EveryFrame());
    EXPECT_EQ(c->wakes.size(), 1u);  // ran at once
    w.Advance(0.5);
    EXPECT_EQ(c->wakes.size(), 31u);

    World w2;
    auto* d = w2.CreateObject("Y")->AddComponent<Waiter>();
    d->StartRoutine(d->WaitTwice(0.5f));
    w2.Advance(2.0);
    ASSERT_EQ(d->wakes.size(), 2u);
    EXPECT_NEAR(d->wakes[0], 0.5, 1e-6);
    EXPECT_NEAR(d->wakes[1], 1.0, 1e-6);
}

TEST(Routine, StopsWhenItsObjectIsDeactivatedOrDestroyedButNotWhenTheComponentIsDisabled) {
    World w;
    GameObject* o = w.CreateObject("X");
    auto* c = o->AddComponent<Waiter>();
    c->StartRoutine(c->EveryFrame());
    c->SetEnabled(false);
    w.Advance(0.1);
    EXPECT_EQ(c->wakes.size(), 7u);  // disabling the component does not stop it
    // Deactivating the object ends the routine for good, so the count stays at 7: one at the start
    // and six from 0.1 s.
    o->SetActive(false);
    w.Advance(0.1);
    EXPECT_EQ(c->wakes.size(), 7u);
    o->SetActive(true);
    w.Advance(0.1);
    EXPECT_EQ(c->wakes.size(), 7u);  // a stopped routine stays stopped
    EXPECT_EQ(w.routines().RoutineCount(), 0u);

    RoutineHandle h = c->StartRoutine(c->EveryFrame());
    EXPECT_TRUE(w.routines().IsRunning(h));
    w.Destroy(o);
    // The handle is dead at once, before another frame runs.
    EXPECT_FALSE(w.routines().IsRunning(h));
    w.Advance(0.1);
    EXPECT_EQ(w.routines().RoutineCount(), 0u);
}

TEST(Routine, StopByHandleAndStartOnInactiveObjectIsRefused) {
    World w;
    GameObject* o = w.CreateObject("X");
    auto* c = o->AddComponent<Waiter>();
    RoutineHandle h = c->StartRoutine(c->EveryFrame());
    c->StopRoutine(h);
    w.Advance(0.1);
    EXPECT_EQ(c->wakes.size(), 1u);
    c->StopRoutine(h);  // stale handle: nothing happens
    o->SetActive(false);
    // A refused start gives back a handle that tests as false.
    EXPECT_FALSE(c->StartRoutine(c->EveryFrame()));
}

TEST(Routine, FixedStepWaitsResumeOnlyInPhysicsSteps) {
    World w;
    auto* c = w.CreateObject("X")->AddComponent<Waiter>();
    c->StartRoutine(c->EveryStep());
    // A physics step is 0.02 s long, so this frame runs none and the next one completes it.
    w.Frame(0.01);
    EXPECT_TRUE(c->wakes.empty());
    w.Frame(0.01);
    ASSERT_EQ(c->wakes.size(), 1u);
    EXPECT_NEAR(c->wakes[0], 0.02, 1e-9);
}

TEST(DelayedCall, FiresOnTimeRepeatsAndIsLinkedToItsOwner) {
    World w;
    GameObject* owner = w.CreateObject("Owner");
    std::vector<double> at;
    w.DelayedCall(
        0.2, [&] { at.push_back(w.time()); }, owner);
    // Adds 100 to its times to tell its entries from the single call's. At 0.2 both are due, and
    // the call made first runs first.
    w.DelayedCall(
        0.1, [&] { at.push_back(100 + w.time()); }, owner, /*repeat*/ true);
    w.Advance(0.35);
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[0], 100.1, 1e-6);
    EXPECT_NEAR(at[1], 0.2, 1e-6);
    EXPECT_NEAR(at[2], 100.2, 1e-6);
    EXPECT_NEAR(at[3], 100.3, 1e-6);

    owner->SetActive(false);  // disabling the owner does not stop its calls
    // Time goes from 0.35 to 0.45, so the repeat due at 0.4 is the fifth entry.
    w.Advance(0.1);
    EXPECT_EQ(at.size(), 5u);
    w.Destroy(owner);  // a destroyed owner's calls do nothing
    w.Advance(0.5);
    EXPECT_EQ(at.size(), 5u);
    EXPECT_EQ(w.routines().DelayedCount(), 0u);
}

TEST(DelayedCall, CancelAndSelfCancelDuringTheCall) {
    World w;
    int n = 0;
    DelayedCallHandle h;
    h = w.DelayedCall(
        0.1,
        [&] {
            // The lambda holds h by reference, since h gets its value after the lambda is made.
            // Ten calls would fit into the second, but the second call cancels the rest.
            if (++n == 2) w.routines().Cancel(h);
        },
        nullptr, true);
    DelayedCallHandle other = w.DelayedCall(
        0.05, [&] { n += 100; }, nullptr);
    w.routines().Cancel(other);
    w.Advance(1.0);
    EXPECT_EQ(n, 2);
}
