// Each kind of tween lands on its end values at its duration and follows its easing.
#include <cmath>
#include <functional>
#include <numbers>

#include "TweenTestUtil.h"

using namespace engine;
using namespace tweentest;

namespace {

// Checks the easing curves as plain functions first, then tweens stepped by hand through a
// scheduler. A table of rows says how to prepare a World, start one tween and predict its reading
// from eased progress. One loop runs that table under four easings and takes the progress from
// EaseValue, so the curve checks at the top underpin it. Time moves only when a test calls Update,
// which keeps the readings repeatable. Later tests take up what the table does not show: turns
// past 360 degrees, several jumps in a row, speed and facing along a path, and shakes from a
// seeded Random.
TEST(Ease, CurvesMatchTheirTextbookFormulas) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        Ease ease;
        float t;
        float want;
    };
    // The InOut rows sample at 0.25, the middle of the first half, where most of them are the In
    // curve at half size: InQuad gives 0.25 at 0.5, so InOutQuad gives 0.125 at 0.25. Back and
    // Elastic break that pattern (-0.0997 is not half of -0.0877), so their values can't be
    // derived from the In rows.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 0.015625f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - std::cos(pi / 4))},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.25f, 0.5f * (1.0f - std::sqrt(0.75f))},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InOutElastic, 0.25f, 0.0119692f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    // The tolerance allows for constants rounded to about seven digits and for float trigonometry.
    for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.want, 2e-5f) << EaseName(c.ease);
    // Every curve is pinned to its ends, even those whose formula falls a little short.
    for (int i = 0; i < kEaseCount; ++i) {
        // Equality is exact on purpose. The usual InExpo formula, 2^(10t - 10), gives about 0.001
        // at t = 0, and a tween using it unpinned would start with a small jump.
        EXPECT_EQ(EaseValue(static_cast<Ease>(i), 0.0f), 0.0f) << EaseName(static_cast<Ease>(i));
        EXPECT_EQ(EaseValue(static_cast<Ease>(i), 1.0f), 1.0f) << EaseName(static_cast<Ease>(i));
    }
}

TEST(Ease, NamesReadBackInTheSpellingsContentUses) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = Ease::Linear;
        // ASSERT stops at the first name that fails to parse. For Linear the comparison below
        // would pass even if e had never been written, so the returned bool has to be checked too.
        ASSERT_TRUE(ParseEase(EaseName(static_cast<Ease>(i)), e));
        EXPECT_EQ(e, static_cast<Ease>(i));
    }
    Ease e = Ease::Linear;
    // Dashed lower case and camel case must both parse, besides whatever spelling EaseName
    // returns.
    EXPECT_TRUE(ParseEase("in-out-bounce", e));
    EXPECT_EQ(e, Ease::InOutBounce);
    EXPECT_TRUE(ParseEase("outQuad", e));
    EXPECT_EQ(e, Ease::OutQuad);
    EXPECT_FALSE(ParseEase("wobbly", e));
    // A failed parse leaves the output alone: e still holds OutQuad from the successful call
    // before it.
    EXPECT_EQ(e, Ease::OutQuad);
}

// One row per kind: how to start it, what to read, and what it should read at eased
// progress e. Every row runs under several easings.
struct World {
    // Declared before t so that it is destroyed after it; the child rows give t a pointer to this
    // parent.
    Transform parent{nullptr};
    Transform t{nullptr};
    // The Float row starts here, which is why it expects 2 + 8 * e on the way to 10.
    float f = 2.0f;
    int i = 0;
    glm::vec4 c{0, 0, 0, 1};
};

// A new row needs a tween lasting exactly 2 seconds, because the loop that runs the table takes
// two steps of one second and expects the end after the second.
struct KindCase {
    const char* name;
    std::function<void(World&)> setup;
    // The getters and setters made here may hold references into the World, so the World has to
    // outlive the scheduler.
    std::function<Tween(TweenScheduler&, World&)> make;
    std::function<std::vector<float>(World&)> read;
    // Takes progress that is already eased, not time. It is called with 0 for the start and 1 for
    // the end, so it must hold at both.
    std::function<std::vector<float>(float e)> expect;
};

std::vector<KindCase> KindCases() {
    auto root = [](World& w) { w.t.SetPosition({1, 2, 3}); };
    // The parent is moved, turned and scaled so that local and world values differ. A local tween
    // that wrote world values by mistake would then miss its expected numbers.
    auto child = [](World& w) {
        w.parent.SetPosition({10, 0, 0});
        w.parent.SetEulerAngles({0, 90, 0});
        w.parent.SetLocalScale(glm::vec3(2));
        // Parenting comes before the local setters, so the local position and angles the rows
        // start from are the ones set last.
        w.t.SetParent(&w.parent, false);
        w.t.SetLocalPosition({1, 0, 0});
        // Ten degrees short of a full turn, so that a rotation to 10 degrees has a short way
        // through zero and a long way back.
        w.t.SetLocalEulerAngles({0, 350, 0});
    };
    const glm::vec3 a(1, 2, 3), b(5, -2, 7);
    return {
        {"Move", root, [b](TweenScheduler& s, World& w) { return s.Move(w.t, b, 2); },
         [](World& w) { return V(w.t.position()); }, [a, b](float e) { return V(glm::mix(a, b, e)); }},
        {"LocalMove", child,
         [](TweenScheduler& s, World& w) {
             return s.LocalMove(w.t, {0, 0, 4}, 2);
         },
         [](World& w) { return V(w.t.localPosition()); },
         [](float e) { return V(glm::mix(glm::vec3(1, 0, 0), glm::vec3(0, 0, 4), e)); }},
        {"MoveY", root, [](TweenScheduler& s, World& w) { return s.MoveY(w.t, 6, 2); },
         [](World& w) { return V(w.t.position()); }, [](float e) { return V(glm::vec3(1, 2 + 4 * e, 3)); }},
        {"LocalMoveX", child, [](TweenScheduler& s, World& w) { return s.LocalMoveX(w.t, -3, 2); },
         [](World& w) { return V(w.t.localPosition()); }, [](float e) { return V(glm::vec3(1 - 4 * e, 0, 0)); }},
        {"Rotate",
         [](World& w) {
             w.t.SetEulerAngles({0, 30, 0});
         },
         [](TweenScheduler& s, World& w) { return s.Rotate(w.t, glm::vec3(0, 120, 0), 2); },
         [](World& w) { return V(w.t.rotation()); },
         [](float e) {
             // From 30 to 120 is 90 degrees, so eased progress 0.5 means a yaw of 75. Comparing
             // quaternions avoids the several Euler triples that can describe one rotation.
             return V(EulerToQuat({0, 30 + 90 * e, 0}));
         }},
        {"LocalRotateShortestThroughZero", child,
         [](TweenScheduler& s, World& w) { return s.LocalRotate(w.t, glm::vec3(0, 10, 0), 2); },
         [](World& w) { return V(w.t.localRotation()); },
         [](float e) {
             // The short way from 350 to 10 is 20 degrees upwards, so half way is 360, the same as
             // 0. Plain interpolation of the angles would pass through 180 instead.
             return V(EulerToQuat({0, 350 + 20 * e, 0}));
         }},
        {"RotateBeyond360",
         [](World& w) {
             w.t.SetEulerAngles({0, 30, 0});
         },
         [](TweenScheduler& s, World& w) { return s.Rotate(w.t, glm::vec3(0, 300, 0), 2, RotateMode::BeyondFull360); },
         [](World& w) { return V(w.t.rotation()); },
         [](float e) {
             // BeyondFull360 takes the 270 degrees as written: half way is a yaw of 165. The
             // shortest way would go 90 degrees backwards and be at -15 there.
             return V(EulerToQuat({0, 30 + 270 * e, 0}));
         }},
        {"Scale", [](World&) {},
         [](TweenScheduler& s, World& w) {
             return s.Scale(w.t, {2, 3, 0.5f}, 2);
         },
         [](World& w) { return V(w.t.localScale()); },
         [](float e) { return V(glm::mix(glm::vec3(1), glm::vec3(2, 3, 0.5f), e)); }},
        {"Jump",
         [](World& w) {
             w.t.SetPosition({0, 1, 0});
         },
         [](TweenScheduler& s, World& w) {
             // Height 2, one jump, 2 seconds. The arc 4e(1 - e) is 0 at both ends and 1 in the
             // middle, so y rises from 1 to 3 and returns to 1. Easing applies to the arc as well
             // as to the ground movement.
             return s.Jump(w.t, {4, 1, 2}, 2, 1, 2);
         },
         [](World& w) { return V(w.t.position()); },
         [](float e) { return V(glm::vec3(4 * e, 1 + 2 * 4 * e * (1 - e), 2 * e)); }},
        {"Path", [](World&) {},
         [](TweenScheduler& s, World& w) {
             // With the origin as start, the points lie evenly on a straight line of length 4, so
             // the expected x is simply 4 * e. The vector is gone once this lambda returns, before
             // the first Update.
             const std::vector<glm::vec3> pts{{2, 0, 0}, {4, 0, 0}};
             return s.Path(w.t, pts, 2);
         },
         [](World& w) { return V(w.t.position()); }, [](float e) { return V(glm::vec3(4 * e, 0, 0)); }},
        {"Float", [](World&) {},
         [](TweenScheduler& s, World& w) {
             // There is no target object here; the tween reaches the value only through the getter
             // and setter, which refer to the World by reference.
             return s.Float(
                 nullptr, [&w] { return w.f; }, [&w](float v) { w.f = v; }, 10, 2);
         },
         [](World& w) { return std::vector<float>{w.f}; }, [](float e) { return std::vector<float>{2 + 8 * e}; }},
        {"Int", [](World&) {},
         [](TweenScheduler& s, World& w) {
             // Int values round to the nearest whole number. OutQuad at half time gives 0.75, so
             // 7.5 becomes 8, where cutting off the fraction would give 7.
             return s.Int(
                 nullptr, [&w] { return w.i; }, [&w](int v) { w.i = v; }, 10, 2);
         },
         [](World& w) { return std::vector<float>{static_cast<float>(w.i)}; },
         [](float e) { return std::vector<float>{std::round(10 * e)}; }},
        {"Color", [](World&) {},
         [](TweenScheduler& s, World& w) {
             // Alpha runs from 1 down to 0 while the other channels rise, so a tween that skipped
             // alpha would fail.
             return s.Color(
                 nullptr, [&w] { return w.c; }, [&w](const glm::vec4& v) { w.c = v; }, {1, 0.5f, 0.25f, 0}, 2);
         },
         [](World& w) { return V(w.c); },
         [](float e) { return V(glm::mix(glm::vec4(0, 0, 0, 1), glm::vec4(1, 0.5f, 0.25f, 0), e)); }},
    };
}

TEST(TweenKinds, EveryKindFollowsItsEasingAndEndsExactlyAtItsDuration) {
    for (const KindCase& k : KindCases()) {
        for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutBounce}) {
            SCOPED_TRACE(std::string(k.name) + " " + EaseName(ease));
            // A fresh World for each easing, since the previous run left its values at the end. It
            // is declared before the scheduler and so is destroyed after it.
            World w;
            k.setup(w);
            TweenScheduler s;
            int completed = 0;
            Tween tw = k.make(s, w).SetEase(ease).OnComplete([&] { ++completed; });
            // Read before any Update: creating a tween must leave the value where it was.
            const std::vector<float> before = k.read(w);
            ExpectNear(before, k.expect(0), 1e-4f, "start");
            s.Update(1.0f, TweenUpdate::Frame);
            // Half time is not half progress: OutQuad is at 0.75 here and OutBounce at 0.765625.
            ExpectNear(k.read(w), k.expect(EaseValue(ease, 0.5f)), 1e-4f, "half way");
            EXPECT_TRUE(tw.IsActive());
            s.Update(1.0f, TweenUpdate::Frame);
            const std::vector<float> end = k.read(w), want = k.expect(1);
            // The end is held to a tighter tolerance than the half-way reading, 1e-5 against 1e-4.
            ExpectNear(end, want, 1e-5f, "end");
            // Completion fires once, in the same Update that reaches the duration, and the handle
            // is inactive right after.
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(tw.IsActive());
        }
    }
}

TEST(TweenKinds, DefaultEasingIsOutQuad) {
    TweenScheduler s;
    Transform t{nullptr};
    s.Move(t, {4, 0, 0}, 1);
    s.Update(0.5f, TweenUpdate::Frame);
    // OutQuad at 0.5 is 0.75, and 0.75 * 4 = 3. Linear would give 2.
    EXPECT_FLOAT_EQ(t.position().x, 3.0f);
}

TEST(TweenKinds, PositionsLandBitExactlyAfterSixtyFramesOfOneSixtieth) {
    TweenScheduler s;
    Transform t{nullptr};
    const glm::vec3 end(0.3f, -7.1f, 12.9f);
    int completed = 0;
    s.Move(t, end, 1.0f).OnComplete([&] { ++completed; });
    // One sixtieth has no exact binary form, so sixty of them need not add up to exactly 1. The
    // tween must still finish on the sixtieth frame and land on the end value itself, not on a
    // nearly equal one.
    for (int i = 0; i < 60; ++i) s.Update(1.0f / 60.0f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), end);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenFixture, RotationBeyond360TurnsEveryDegreeOfTheWay) {
    tweens.Rotate(t, glm::vec3(0, 720, 0), 1, RotateMode::BeyondFull360).SetEase(Ease::Linear);
    // Two whole turns: at each eighth the yaw has moved on by 90 degrees (the shortest way
    // to 720 would not turn at all).
    for (int i = 1; i <= 8; ++i) {
        // An eighth of 720 degrees is 90. Steps this small matter because a quaternion can't tell
        // 90 degrees from 450; sampling only at whole turns would show no movement at all.
        tweens.Update(0.125f, TweenUpdate::Frame);
        EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat({0, 90.0f * static_cast<float>(i), 0})), 0.01f) << i;
    }
}

TEST_F(TweenFixture, RotationBeyond360FromAnAngleJustUnder360DoesNotSpinBackwards) {
    // Float noise can make an upright rotation read as 359.9999 degrees of pitch.
    t.SetEulerAngles({359.99995f, 0, 0});
    tweens.Rotate(t, glm::vec3(0, 90, 0), 1, RotateMode::BeyondFull360).SetEase(Ease::Linear);
    tweens.Update(0.5f, TweenUpdate::Frame);
    // Pitch must stay upright. Walking it from 359.99995 to 0 the long way would put it near 180
    // at this point, while only the yaw should have moved, to 45.
    EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat({0, 45, 0})), 0.01f);
}

TEST_F(TweenFixture, JumpsMakeOneArcOfTheGivenHeightPerJump) {
    t.SetPosition({0, 2, 0});
    // Height 1.5, two jumps, 2 seconds in all, so one jump takes 1 second and half-second steps
    // land on its middle and its end.
    tweens.Jump(t, {8, 2, 0}, 1.5f, 2, 2).SetEase(Ease::Linear);
    const float wantY[] = {3.5f, 2.0f, 3.5f, 2.0f};  // peaks at each jump's middle, ground between
    for (int i = 0; i < 4; ++i) {
        tweens.Update(0.5f, TweenUpdate::Frame);
        EXPECT_NEAR(t.position().y, wantY[i], 1e-5f) << i;
        EXPECT_NEAR(t.position().x, 2.0f * (i + 1), 1e-5f) << i;
    }
}

TEST_F(TweenFixture, JumpToAnotherHeightEndsThereAndArcsAboveTheSlope) {
    t.SetPosition({0, 0, 0});
    tweens.Jump(t, {2, 1, 0}, 1, 1, 1).SetEase(Ease::Linear);
    tweens.Update(0.5f, TweenUpdate::Frame);
    // The straight line from height 0 to 1 is at 0.5 here, and the arc adds its full height of 1
    // on top.
    EXPECT_NEAR(t.position().y, 0.5f + 1.0f, 1e-5f);
    tweens.Update(0.5f, TweenUpdate::Frame);
    EXPECT_EQ(t.position(), glm::vec3(2, 1, 0));
}

TEST_F(TweenFixture, PathMovesAtConstantSpeedThroughUnevenlySpacedPoints) {
    // Catmull-Rom runs at uneven speed through unevenly spaced points; the tween measures
    // the curve so that equal times cover equal distances along it.
    const std::vector<glm::vec3> pts{{1, 0, 1}, {6, 0, 2}, {7, 0, 8}};
    tweens.Path(t, pts, 1).SetEase(Ease::Linear);
    float quarter[4] = {0, 0, 0, 0};
    glm::vec3 prev = t.position();
    for (int i = 0; i < 400; ++i) {
        tweens.Update(1.0f / 400.0f, TweenUpdate::Frame);
        // A hundred frames make a quarter of the time. Adding up the short straight steps
        // approximates the length of the curve covered in it.
        quarter[i / 100] += glm::length(t.position() - prev);
        prev = t.position();
    }
    const float total = quarter[0] + quarter[1] + quarter[2] + quarter[3];
    // One percent of the total is four percent of a quarter, which leaves room for the measuring
    // error of the curve.
    for (float q : quarter) EXPECT_NEAR(q, total / 4, total * 0.01f);
    EXPECT_EQ(t.position(), pts.back());
}

TEST_F(TweenFixture, PathStartsFromWhereTheTargetIsAndPassesThroughEveryPoint) {
    t.SetPosition({0, 0, -5});
    const std::vector<glm::vec3> pts{{5, 0, 0}, {0, 0, 5}, {-5, 0, 0}};
    bool nearEach[3] = {false, false, false};
    // The callback samples the position after updates, so a point counts as passed only if some
    // step lands within 0.05 of it.
    tweens.Path(t, pts, 3).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] {
        for (int i = 0; i < 3; ++i)
            if (glm::length(t.position() - pts[static_cast<size_t>(i)]) < 0.05f) nearEach[i] = true;
    });
    t.SetPosition({0, 0, -6});  // moved again before the delay ends: the path starts here
    tweens.Update(0.5f + 1.0f / 60.0f, TweenUpdate::Frame);
    // One frame into the path, the target has covered little more than 0.1 units. Had the path
    // begun at the earlier position, z = -5, it would be about 1 unit away.
    EXPECT_LT(glm::length(t.position() - glm::vec3(0, 0, -6)), 0.2f);
    // Fine steps are needed for the 0.05 radius. The straight legs alone add up to about 22 units
    // in 3 seconds, roughly 0.03 a step here but over 0.12 at sixty frames a second, which could
    // skip past a point.
    Run(3, 1.0f / 240.0f);
    EXPECT_TRUE(nearEach[0] && nearEach[1] && nearEach[2]);
    EXPECT_EQ(t.position(), pts.back());
}

TEST_F(TweenFixture, PathLookAheadTurnsTheChosenAxisAlongTheWay) {
    // Round the origin through four points, facing along -x.
    t.SetPosition({5, 0, 0});
    const std::vector<glm::vec3> pts{{0, 0, 5}, {-5, 0, 0}, {0, 0, -5}};
    tweens.Path(t, pts, 4).SetEase(Ease::Linear).SetLookAt(0.01f, -kRight);
    // Seven rounds of 0.46 + 0.04 seconds reach 3.5 of the 4 seconds, so the tween is still
    // running at the last check.
    for (int i = 0; i < 7; ++i) {
        tweens.Update(0.46f, TweenUpdate::Frame);
        const glm::vec3 facing = t.rotation() * -kRight;
        EXPECT_NEAR((t.rotation() * kUp).y, 1.0f, 1e-3f) << i;  // stays upright
        // The object then moves the way it faces.
        const glm::vec3 p = t.position();
        tweens.Update(0.04f, TweenUpdate::Frame);
        // A dot product of 0.995 allows under 6 degrees between the facing and the next short
        // step, which itself bends with the curve.
        EXPECT_GT(glm::dot(facing, glm::normalize(t.position() - p)), 0.995f) << i;
    }
}

TEST(TweenShake, SameSeedShakesTheSameAndOtherSeedsDiffer) {
    // Each run builds its own generator, scheduler and transform, so the seed is the only thing
    // that differs between traces.
    auto run = [](uint64_t seed) {
        Random r(seed);
        TweenScheduler s(&r);
        Transform t{nullptr};
        s.ShakeRotation(t, 1, {10, 20, 30}, 10, 90, true).SetEase(Ease::Linear);
        std::vector<float> trace;
        for (int i = 0; i < 30; ++i) {
            s.Update(1.0f / 30.0f, TweenUpdate::Frame);
            for (float v : V(t.localRotation())) trace.push_back(v);
        }
        return trace;
    };
    // Traces are compared float for float, so equal seeds must repeat exactly, not just closely.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST_F(TweenFixture, ShakeSwingsOnlyOnAxesWithStrengthFadesAndComesBack) {
    const glm::quat start = EulerToQuat({0, 40, 0});
    t.SetLocalRotation(start);
    // No randomness: each swing goes exactly opposite the last, so the count is visible.
    tweens.ShakeRotation(t, 1, {0, 0, 20}, 4, 0, true).SetEase(Ease::Linear);
    std::vector<float> z;
    for (int i = 0; i < 100; ++i) {
        tweens.Update(0.01f, TweenUpdate::Frame);
        // Taking the start rotation out leaves only the shake's own turn, measured in the start's
        // frame. Without this the 40 degrees of yaw would show up in the checks on x and y.
        const glm::quat off = glm::inverse(start) * t.localRotation();
        EXPECT_NEAR(off.x, 0.0f, 1e-5f) << i;  // a turn about z only
        EXPECT_NEAR(off.y, 0.0f, 1e-5f) << i;
        const glm::vec3 e = QuatToEuler(off);
        // Angles above 180 are folded to negative ones, so 350 reads as -10 and a swing to the
        // other side changes sign.
        z.push_back(e.z > 180 ? e.z - 360 : e.z);
    }
    int signChanges = 0, sign = 0;
    float firstPeak = 0, lastPeak = 0;
    for (size_t i = 0; i < z.size(); ++i) {
        // Readings within half a degree of zero count as no side at all, so noise near a crossing
        // can't add sign changes. The last real side is kept in sign across them.
        const int s = z[i] > 0.5f ? 1 : z[i] < -0.5f ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) ++signChanges;
        if (s != 0) sign = s;
        // The first 30 samples cover the opening 0.3 seconds and those after index 70 the closing
        // 0.29, so the two peaks show the fade.
        if (i < 30) firstPeak = std::max(firstPeak, std::abs(z[i]));
        if (i > 70) lastPeak = std::max(lastPeak, std::abs(z[i]));
    }
    EXPECT_EQ(signChanges, 3);  // four swings, alternating
    EXPECT_NEAR(firstPeak, 20.0f, 0.5f);
    EXPECT_LT(lastPeak, firstPeak * 0.5f);
    // The shake ends on the rotation it started from, not on its last swing.
    EXPECT_LT(AngleBetween(t.localRotation(), start), 1e-3f);
}

}  // namespace
