// Timing, loops, control, targets and callbacks of the tween scheduler.
#include <memory>
#include <string>

#include "TweenTestUtil.h"

using namespace engine;
using namespace tweentest;

namespace {

/// An owner for value tweens; the setter writes into it, so touching it after it is gone
/// shows up under the address sanitizer.
struct Holder : Object {
    float value = 0;
};

TEST_F(TweenFixture, DelayWaitsAndStartValuesAreReadWhenTheTweenStarts) {
    t.SetPosition({0, 0, 0});
    Tween tw = tweens.Move(t, {10, 0, 0}, 1).SetDelay(1).SetEase(Ease::Linear);
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(0));
    EXPECT_TRUE(tw.IsPlaying());
    t.SetPosition({6, 0, 0});  // someone else moves it during the delay
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(6, 0, 0));
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.position().x, 8.0f);  // half way from 6, not from 0
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(10, 0, 0));
}

TEST_F(TweenFixture, ANewTweenOnAMovingPropertyTakesOverFromTheCurrentValue) {
    // A second tween on a property that is still moving: both run, the later one wins from
    // where the earlier one had got to.
    tweens.Scale(t, glm::vec3(3), 1).SetEase(Ease::Linear);
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.localScale().x, 2.0f);
    tweens.Scale(t, glm::vec3(1), 1).SetEase(Ease::Linear);
    tweens.Update(0.5f, TweenUpdate::Frame);
    // The earlier tween moves first in the update, so the new one starts from the 3 it
    // finds and is half way to 1.
    EXPECT_FLOAT_EQ(t.localScale().x, 2.0f);
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
}

TEST_F(TweenFixture, LoopsHitTheRightValueAtEveryBoundary) {
    struct Case {
        int loops;
        LoopType type;
        std::vector<float> atHalfSeconds;  // value after each 0.5 s
        int completions;
    };
    const Case cases[] = {
        // At a boundary a restart shows the next loop's start; back-and-forth turns there.
        {3, LoopType::Restart, {5, 0, 5, 0, 5, 10, 10}, 1}, {3, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 10}, 1},
        {2, LoopType::Yoyo, {5, 10, 5, 0, 0}, 1},           {-1, LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 5, 0}, 0},
        {-1, LoopType::Restart, {5, 0, 5, 0, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
        TweenScheduler s;
        float v = 0;
        int completions = 0;
        s.Float(
             nullptr, [&] { return v; }, [&](float x) { v = x; }, 10, 1)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completions; });
        for (size_t i = 0; i < c.atHalfSeconds.size(); ++i) {
            s.Update(0.5f, TweenUpdate::Frame);
            EXPECT_FLOAT_EQ(v, c.atHalfSeconds[i]) << "after " << 0.5 * static_cast<double>(i + 1) << " s";
        }
        EXPECT_EQ(completions, c.completions);
    }
}

TEST_F(TweenFixture, EndlessLoopsStayAccurateForHours) {
    float v = 0;
    tweens
        .Float(
            nullptr, [&] { return v; }, [&](float x) { v = x; }, 10, 1)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 4 * 3600 * 3 + 1; ++i) tweens.Update(0.25f, TweenUpdate::Frame);  // 3 h and a quarter second
    EXPECT_NEAR(v, 2.5f, 1e-3f);
}

TEST_F(TweenFixture, PhysicsTweensMoveOnlyInThePhysicsStep) {
    Tween tw = tweens.Move(t, {1, 0, 0}, 1).SetUpdate(TweenUpdate::Physics).SetEase(Ease::Linear);
    float v = 0;
    tweens
        .Float(
            nullptr, [&] { return v; }, [&](float x) { v = x; }, 1, 1)
        .SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_EQ(t.position(), glm::vec3(0));
    EXPECT_FLOAT_EQ(v, 0.5f);
    tweens.Update(0.25f, TweenUpdate::Physics);
    EXPECT_FLOAT_EQ(t.position().x, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Moving it back to the frame works as well, even twice before any update.
    tw.SetUpdate(TweenUpdate::Frame).SetUpdate(TweenUpdate::Physics).SetUpdate(TweenUpdate::Frame);
    tweens.Update(0.25f, TweenUpdate::Physics);
    EXPECT_FLOAT_EQ(t.position().x, 0.25f);
    tweens.Update(0.25f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.position().x, 0.5f);
}

TEST_F(TweenFixture, PauseFreezesAndPlayResumes) {
    Tween tw = tweens.Move(t, {1, 0, 0}, 1).SetEase(Ease::Linear);
    tweens.Update(0.25f, TweenUpdate::Frame);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_TRUE(tw.IsActive());
    Run(2);
    EXPECT_FLOAT_EQ(t.position().x, 0.25f);
    tw.Play();
    EXPECT_TRUE(tw.IsPlaying());
    tweens.Update(0.25f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.position().x, 0.5f);
}

TEST_F(TweenFixture, CompleteJumpsToTheEndWithOrWithoutCallbacks) {
    for (bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks);
        t.SetPosition({0, 0, 0});
        int updates = 0, completions = 0;
        // Still in its delay: completing it reads the start values and lands at the end.
        Tween tw = tweens.Jump(t, {3, 0, 0}, 1, 2, 1).SetDelay(5).OnUpdate([&] { ++updates; }).OnComplete([&] {
            ++completions;
        });
        tweens.Update(0.5f, TweenUpdate::Frame);
        tw.Complete(withCallbacks);
        EXPECT_EQ(t.position(), glm::vec3(3, 0, 0));
        EXPECT_FALSE(tw.IsActive());
        EXPECT_EQ(completions, withCallbacks ? 1 : 0);
        EXPECT_EQ(updates, withCallbacks ? 1 : 0);
        tw.Complete(true);  // a second time does nothing
        Run(1);
        EXPECT_EQ(completions, withCallbacks ? 1 : 0);
    }
}

TEST_F(TweenFixture, CompletingLoopsEndsWhereTheLastLoopEnds) {
    float a = 0, b = 0, c = 0;
    auto floatTween = [&](float& v) {
        return tweens.Float(
            nullptr, [&v] { return v; }, [&v](float x) { v = x; }, 1, 1);
    };
    Tween ta = floatTween(a).SetLoops(2, LoopType::Yoyo);
    Tween tb = floatTween(b).SetLoops(3, LoopType::Yoyo);
    Tween tc = floatTween(c).SetLoops(-1, LoopType::Yoyo);
    Run(1.25f);  // c is on its way back
    ta.Complete();
    tb.Complete();
    tc.Complete();
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 0.0f);
}

TEST_F(TweenFixture, KillAllAndCompleteAllActOnlyOnTheirTarget) {
    Transform other{nullptr};
    int completions = 0;
    auto count = [&] { ++completions; };
    tweens.Move(t, {1, 0, 0}, 1).OnComplete(count);
    tweens.Rotate(t, glm::vec3(0, 90, 0), 1).OnComplete(count);
    Tween keep = tweens.Move(other, {0, 0, 5}, 1).SetEase(Ease::Linear).OnComplete(count);
    tweens.Update(0.25f, TweenUpdate::Frame);
    const glm::vec3 where = t.position();
    EXPECT_TRUE(tweens.IsTweening(t));
    EXPECT_EQ(tweens.KillAll(t), 2);
    EXPECT_FALSE(tweens.IsTweening(t));
    Run(0.25f);
    EXPECT_EQ(t.position(), where);
    EXPECT_FLOAT_EQ(other.position().z, 2.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(keep.IsActive());

    // Finishing everything on one object at once, without the completion actions.
    tweens.LocalMove(t, {0, 3, 0}, 1).OnComplete(count);
    tweens.LocalRotate(t, glm::vec3(0), 1).OnComplete(count);
    EXPECT_EQ(tweens.CompleteAll(t, false), 2);
    EXPECT_EQ(t.localPosition(), glm::vec3(0, 3, 0));
    EXPECT_EQ(completions, 0);

    // Kill with complete runs them.
    tweens.Scale(t, glm::vec3(2), 1).OnComplete(count);
    EXPECT_EQ(tweens.KillAll(t, true), 1);
    EXPECT_EQ(t.localScale(), glm::vec3(2));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(keep.IsActive());
}

TEST_F(TweenFixture, ValueTweensBelongToTheirOwner) {
    Holder owner;
    tweens.Float(
        &owner, [&] { return owner.value; }, [&](float v) { owner.value = v; }, 1, 1);
    EXPECT_TRUE(tweens.IsTweening(owner));
    EXPECT_EQ(tweens.CompleteAll(owner), 1);
    EXPECT_EQ(owner.value, 1.0f);
}

TEST_F(TweenFixture, TweensOfDestroyedTargetsStopWithoutTouchingThem) {
    auto gone = std::make_unique<Transform>(nullptr);
    auto owner = std::make_unique<Holder>();
    Holder* raw = owner.get();
    int calls = 0;
    Tween move = tweens.Move(*gone, {1, 0, 0}, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    Tween value = tweens
                      .Float(
                          raw, [raw] { return raw->value; }, [raw](float v) { raw->value = v; }, 1, 1)
                      .OnComplete([&] { ++calls; });
    // A sequence whose target survives keeps going when one of its parts loses its target.
    auto part = std::make_unique<Transform>(nullptr);
    Sequence seq = tweens.CreateSequence(&t);
    int seqDone = 0;
    seq.Append(tweens.Move(*part, {1, 0, 0}, 1)).Join(tweens.Move(t, {2, 0, 0}, 1)).OnComplete([&] { ++seqDone; });
    tweens.Update(0.25f, TweenUpdate::Frame);
    calls = 0;
    gone.reset();
    owner.reset();
    part.reset();
    Run(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(t.position(), glm::vec3(2, 0, 0));
    EXPECT_EQ(seqDone, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Completing one whose target is gone is just as quiet.
    auto later = std::make_unique<Transform>(nullptr);
    Tween tw = tweens.Move(*later, {1, 0, 0}, 1).OnComplete([&] { ++calls; });
    later.reset();
    tw.Complete();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenFixture, HandlesOfEndedTweensAreInertEvenWhenTheirSlotIsReused) {
    Tween old = tweens.Move(t, {1, 0, 0}, 0.25f);
    Run(0.5f);
    EXPECT_FALSE(old.IsActive());
    // The pool hands the freed slot to the next tween; the stale handle must not reach it.
    Tween fresh = tweens.Move(t, {5, 0, 0}, 1).SetEase(Ease::Linear);
    old.Kill();
    old.Pause();
    old.Complete();
    old.SetEase(Ease::InBounce).SetDelay(3).SetLoops(4).OnComplete([] { FAIL(); });
    EXPECT_FALSE(old == fresh);
    EXPECT_TRUE(fresh.IsPlaying());
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.position().x, 3.0f);
    Tween none;
    none.Kill();
    none.Complete();
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0.0f);
}

TEST_F(TweenFixture, CallbacksMayCreateKillAndCompleteTweensDuringTheUpdate) {
    Transform u{nullptr};
    std::vector<std::string> log;
    Tween b;
    Tween a = tweens.Move(t, {1, 0, 0}, 0.5f);
    a.OnComplete([&] {
        log.push_back("a");
        a.Complete();  // itself, while completing: nothing more happens
        a.Kill();
        b.Kill();  // later in this same update, and due to end now too
        // A continuation on the same transform, starting from where a ended.
        tweens.Move(t, {1, 4, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("next"); });
        // Enough new tweens to make the pool grow while it is being walked.
        for (int i = 0; i < 700; ++i) tweens.Scale(u, glm::vec3(2), 10);
    });
    b = tweens.Move(u, {0, 1, 0}, 0.5f).OnComplete([&] { log.push_back("b"); });
    Tween c = tweens.Rotate(u, glm::vec3(0, 90, 0), 1);
    c.OnUpdate([&] {
        c.Complete();  // an update that completes its own tween
        log.push_back("c update");
    });
    c.OnComplete([&] { log.push_back("c"); });
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(1, 0, 0));  // the continuation waits for the next update
    tweens.Update(0.25f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(t.position().y, 2.0f);
    tweens.Update(0.25f, TweenUpdate::Frame);
    const std::vector<std::string> want{"a", "c update", "c", "c update", "next"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(tweens.KillAll(u), 700);
}

TEST_F(TweenFixture, CallbacksMayKillOrCompleteEverythingOfATarget) {
    Transform u{nullptr};
    int uDone = 0;
    tweens.Move(u, {1, 0, 0}, 1).OnComplete([&] { ++uDone; });
    tweens.Scale(u, glm::vec3(2), 1).OnComplete([&] { ++uDone; });
    tweens.Move(t, {1, 0, 0}, 0.25f).OnComplete([&] {
        EXPECT_EQ(tweens.CompleteAll(u), 2);
        tweens.KillAll(t);
    });
    Run(0.25f);
    EXPECT_EQ(uDone, 2);
    EXPECT_EQ(u.localScale(), glm::vec3(2));
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenFixture, UpdateFromInsideACallbackIsRefused) {
    int updates = 0;
    tweens.Move(t, {1, 0, 0}, 1).SetEase(Ease::Linear).OnUpdate([&] {
        ++updates;
        tweens.Update(0.25f, TweenUpdate::Frame);
    });
    tweens.Update(0.25f, TweenUpdate::Frame);
    EXPECT_EQ(updates, 1);
    EXPECT_FLOAT_EQ(t.position().x, 0.25f);
    EXPECT_TRUE(LoggedWarning("inside a tween callback"));
}

TEST_F(TweenFixture, BadTimesAreTreatedAsZero) {
    float v = 0;
    int done = 0;
    tweens
        .Float(
            nullptr, [&] { return v; }, [&](float x) { v = x; }, 3, -1)
        .SetDelay(-2)
        .OnComplete([&] { ++done; });
    tweens.Update(std::numeric_limits<float>::quiet_NaN(), TweenUpdate::Frame);
    EXPECT_EQ(v, 3.0f);  // zero length: done at its first update
    EXPECT_EQ(done, 1);
    tweens.Move(t, {1, 0, 0}, 1);
    tweens.Update(-5, TweenUpdate::Frame);
    tweens.Update(std::numeric_limits<float>::infinity(), TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(0));
    // A zero-length endless loop plays once instead of spinning forever.
    tweens.Move(t, {2, 0, 0}, 0).SetLoops(-1).OnComplete([&] { ++done; });
    tweens.Update(0.1f, TweenUpdate::Frame);
    EXPECT_EQ(done, 2);
}

}  // namespace
