// Sequences: placing parts on one timeline, the overall easing, loops and completion.
#include <string>

#include "TweenTestUtil.h"

using namespace engine;
using namespace tweentest;

namespace {

// Drives sequences through a scheduler by hand and reads back plain floats, a transform and a log
// string that their parts and callbacks write. Several tests share the timeline from Build, whose
// linear parts make expected values simple to work out from the sequence's time. The others
// assemble small sequences for loops, shakes, callbacks that end their own sequence, and refused
// calls. The constant below marks a value no setter has written yet, which tells a part that has
// not started from one sitting at its start value of 0.
constexpr float kUntouched = -100;

class SequenceTest : public TweenFixture {
protected:
    // Both lambdas hold v by reference, so it must outlive the tween. Linear replaces the default
    // OutQuad so that progress equals elapsed time over duration.
    Tween Value(float& v, float end, float duration) {
        return tweens
            .Float(
                nullptr, [&v] { return v; }, [&v](float x) { v = x; }, end, duration)
            .SetEase(Ease::Linear);
    }
    // a: 0..1 over [0, 1]; b: 0..1 over [0, 2] (joined); nothing over [2, 2.5]; c: 0..1 over
    // [2.5, 3.5]; callbacks at 0.25 (inserted) and 3.5 (appended).
    Sequence Build() {
        a = b = 0;
        // Reset along with a and b because a test may build more than once. The log is not cleared
        // here; a test that builds twice has to do that itself.
        c = kUntouched;
        Sequence s = tweens.CreateSequence(&t);
        // Join starts b together with a, and since b is longer, the interval begins at 2 rather
        // than 1. The getter for c turns the negative marker into 0, so c animates from 0 to 1
        // although the field stays at -100 until its part first writes it.
        s.Append(Value(a, 1, 1))
            .Join(Value(b, 1, 2))
            .AppendInterval(0.5f)
            .Append(tweens
                        .Float(
                            nullptr, [this] { return c < 0 ? 0.0f : c; }, [this](float x) { c = x; }, 1, 1)
                        .SetEase(Ease::Linear))
            .AppendCallback([this] { log += "end;"; })
            .InsertCallback(0.25f, [this] { log += "early;"; });
        return s;
    }

    float a = 0, b = 0, c = 0;
    std::string log;
};

TEST_F(SequenceTest, AppendJoinIntervalAndCallbacksPlaceEachPartOnTheTimeline) {
    Sequence s = Build();
    // The longer of the joined parts, the pause and the last part: 2 + 0.5 + 1. The callbacks add
    // no time.
    EXPECT_FLOAT_EQ(s.Duration(), 3.5f);
    struct Row {
        float time, a, b, c;
        const char* log;
    };
    const Row rows[] = {
        {0.5f, 0.5f, 0.25f, kUntouched, "early;"}, {1.5f, 1.0f, 0.75f, kUntouched, "early;"},
        {2.25f, 1.0f, 1.0f, kUntouched, "early;"},  // in the interval: c has not started
        {3.0f, 1.0f, 1.0f, 0.5f, "early;"},        {3.5f, 1.0f, 1.0f, 1.0f, "early;end;"},
    };
    float now = 0;
    for (const Row& r : rows) {
        // The rows hold absolute times, while Update takes the time since the last call.
        tweens.Update(r.time - now, TweenUpdate::Frame);
        now = r.time;
        SCOPED_TRACE(r.time);
        EXPECT_FLOAT_EQ(a, r.a);
        EXPECT_FLOAT_EQ(b, r.b);
        // At 3.0 the last part is half a second into its one second, so c is 0.5. In the earlier
        // rows it must still hold the marker, so nothing may write it ahead of time.
        EXPECT_FLOAT_EQ(c, r.c);
        EXPECT_EQ(log, r.log);
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, TheOverallEasingShapesTheSequencesOwnTime) {
    Sequence s = Build();
    s.SetEase(Ease::InQuad);
    // Half the real time is a quarter of the sequence's time: 0.875 s of 3.5.
    tweens.Update(1.75f, TweenUpdate::Frame);
    // The parts are linear, so a shows the eased time directly, and b, twice as long, shows half
    // of it.
    EXPECT_FLOAT_EQ(a, 0.875f);
    EXPECT_FLOAT_EQ(b, 0.4375f);
    EXPECT_EQ(log, "early;");
    tweens.Update(1.75f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(log, "early;end;");
}

TEST_F(SequenceTest, PartsReadTheirStartWhenReachedAndKeepItAcrossRestartLoops) {
    // Bob up and down: the second move starts from where the first left the height.
    t.SetPosition({3, 1, 0});
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.MoveY(t, 2, 0.5f).SetEase(Ease::Linear))
        .Append(tweens.MoveY(t, 0, 0.5f).SetEase(Ease::Linear))
        .Append(tweens.Rotate(t, glm::vec3(0, 0, 10), 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1);
    // The target comes from a part, since CreateSequence was called without one.
    EXPECT_TRUE(tweens.IsTweening(t));  // a sequence takes its first part's target
    // Per quarter second of each 1.5 s loop: up, top, down, bottom, rocking, and the next
    // loop's start, where height and rotation are back to the original ones.
    const float wantY[] = {1.5f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // Eighteen quarter seconds are three loops. If the first move read its start again in the
    // second loop it would begin at 0 and show 1.0 at i = 6 instead of 1.5.
    for (int i = 0; i < 18; ++i) {
        tweens.Update(0.25f, TweenUpdate::Frame);
        // At i % 6 == 5 the time is exactly on the loop boundary, which counts as the start of the
        // next loop: the height is 1 again, not the 0 the second move ended on.
        EXPECT_NEAR(t.position().y, wantY[i % 6], 1e-5f) << i;
        EXPECT_EQ(t.position().x, 3.0f);
        if (i % 6 == 4) {
            EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat({0, 0, 5})), 1e-3f) << i;
        }
        if (i % 6 == 5) {
            EXPECT_LT(AngleBetween(t.rotation(), glm::quat(1, 0, 0, 0)), 1e-3f) << i;
        }
    }
}

TEST_F(SequenceTest, YoyoLoopsPlayThePartsBackwards) {
    Sequence s = Build();
    s.SetLoops(2, LoopType::Yoyo);
    // One Update crosses the turning point: 3.5 seconds forward, then 0.75 back. Time 2.75 is 0.25
    // into the last part, hence c.
    tweens.Update(3.5f + 0.75f, TweenUpdate::Frame);  // back to sequence time 2.75
    EXPECT_FLOAT_EQ(c, 0.25f);
    tweens.Update(2.75f - 0.5f, TweenUpdate::Frame);  // back to 0.5
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    // Played back past its beginning, c returns to its start value of 0, not to the marker it held
    // before the part ran.
    EXPECT_FLOAT_EQ(c, 0.0f);
    // This makes 7 seconds, two passes of 3.5, so the sequence ends where it began.
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(log, "early;end;");  // callbacks run going forward only
}

TEST_F(SequenceTest, CompletingRunsWhatIsLeftOnlyWhenAskedTo) {
    for (bool withCallbacks : {true, false}) {
        SCOPED_TRACE(withCallbacks);
        log.clear();
        Sequence s = Build();
        int partDone = 0, seqDone = 0;
        s.OnComplete([&] { ++seqDone; });
        // Appended after the closing callback, this part runs from 3.5 to 4.5 and takes b from 1
        // to 2. Its own completion callback shows whether the flag reaches the parts too.
        s.Append(Value(b, 2, 1).OnComplete([&] { ++partDone; }));
        tweens.Update(0.5f, TweenUpdate::Frame);
        s.Complete(withCallbacks);
        EXPECT_FLOAT_EQ(a, 1.0f);
        EXPECT_FLOAT_EQ(b, 2.0f);
        EXPECT_FLOAT_EQ(c, 1.0f);
        // The early callback has already run by 0.5 seconds, so it is in the log either way. Only
        // what was still ahead depends on the flag, while the values jump to their ends in both
        // cases.
        EXPECT_EQ(log, withCallbacks ? "early;end;" : "early;");
        EXPECT_EQ(partDone, withCallbacks ? 1 : 0);
        EXPECT_EQ(seqDone, withCallbacks ? 1 : 0);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(SequenceTest, JumpWithASpinInOneEasedSequence) {
    // A throw: a spin past a full turn joined with one jump, eased as a whole.
    t.SetPosition({0, 0, 0});
    int landed = 0;
    Sequence s = tweens.CreateSequence();
    s.Append(tweens.Rotate(t, glm::vec3(0, 540, 0), 1, RotateMode::BeyondFull360).SetEase(Ease::Linear))
        .Join(tweens.Jump(t, {2, 0, 2}, 1, 1, 1).SetEase(Ease::Linear))
        .SetEase(Ease::OutQuad)
        .OnComplete([&] { ++landed; });
    tweens.Update(0.5f, TweenUpdate::Frame);
    // Both parts are linear and last the whole second, so the sequence's easing alone sets their
    // progress: 0.75 here, giving x = 1.5, y = 0.75 and a yaw of 405 degrees.
    const float e = EaseValue(Ease::OutQuad, 0.5f);
    EXPECT_NEAR(t.position().x, 2 * e, 1e-5f);
    EXPECT_NEAR(t.position().y, 4 * e * (1 - e), 1e-5f);
    EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat({0, 540 * e, 0})), 1e-2f);
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(2, 0, 2));
    // 540 degrees is one full turn and a half, which ends facing 180.
    EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat({0, 180, 0})), 1e-2f);
    EXPECT_EQ(landed, 1);
}

TEST_F(SequenceTest, ADelayedShakeSequenceOnATarget) {
    const glm::quat start = t.localRotation();
    int done = 0;
    Sequence s = tweens.CreateSequence(&t);
    s.Append(tweens.ShakeRotation(t, 0.5f, {0, 10, 0}, 5, 90, true)).SetDelay(0.25f).OnComplete([&] { ++done; });
    tweens.Update(0.25f, TweenUpdate::Frame);
    // The delay has only just run out, so the target must not have moved at all.
    EXPECT_EQ(t.localRotation(), start);
    tweens.Update(0.0625f, TweenUpdate::Frame);
    EXPECT_GT(AngleBetween(t.localRotation(), start), 0.5f);
    // The count is 1 because the sequence is what gets ended, not the shake inside it as well.
    // Passing true completes it, which brings the rotation back and runs OnComplete.
    EXPECT_EQ(tweens.KillAll(t, true), 1);
    EXPECT_LT(AngleBetween(t.localRotation(), start), 1e-3f);
    EXPECT_EQ(done, 1);
}

TEST_F(SequenceTest, CallbacksInsideASequenceMayEndIt) {
    float v = 0;
    Sequence s = tweens.CreateSequence();
    // The callback sits at time 0 and completes the sequence from within its own Update. With
    // false, OnComplete must stay silent, yet v still reaches 1, where half a second of playing
    // could bring it no further than 0.5.
    s.AppendCallback([&] { s.Complete(false); }).Append(Value(v, 1, 1)).OnComplete([] { FAIL(); });
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(v, 1.0f);
    Sequence k = tweens.CreateSequence();
    // Killing the sequence from a part's OnUpdate must stop it before the callback at the end of
    // the timeline is reached.
    k.Append(Value(v, 5, 1).OnUpdate([&] { k.Kill(); })).AppendCallback([] { FAIL(); });
    Run(2);
    EXPECT_FALSE(k.IsActive());
    // Nothing may linger in the scheduler, neither the two sequences nor their parts.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(SequenceTest, MisuseIsRefusedWithAWarning) {
    float v = 0;
    Sequence s = tweens.CreateSequence();
    Tween part = Value(v, 1, 1);
    s.Append(part);
    // A refused part leaves the new sequence empty, so a duration of 0 shows that nothing was
    // added.
    EXPECT_EQ(tweens.CreateSequence().Append(part).Duration(), 0.0f);  // already in a sequence
    EXPECT_TRUE(LoggedWarning("no other sequence"));
    Tween started = Value(v, 1, 1);
    // This one run starts both the sequence and the free-standing tween, which sets up the next
    // two refusals.
    Run(0.25f);
    s.Append(Value(v, 1, 1));  // the sequence is playing
    EXPECT_TRUE(LoggedWarning("already playing"));
    // Still the length of the one part accepted before playing began.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_EQ(tweens.CreateSequence().Append(started).Duration(), 0.0f);
    EXPECT_EQ(tweens.CreateSequence().Append(tweens.CreateSequence()).Duration(), 0.0f);
    EXPECT_TRUE(LoggedWarning("do not nest"));
    // Parts are driven by their sequence, not by their own handles.
    part.Pause();
    // Pausing through the part's handle has no effect while a sequence owns it.
    EXPECT_TRUE(part.IsPlaying());
}

}  // namespace
