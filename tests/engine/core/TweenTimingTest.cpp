/*
 * Checks that a tween lasts its full duration whichever part of the frame creates it. The test
 * arms a Mover, whose matching callback starts a 0.5 s move and notes the start and landing times,
 * which must differ by 0.5.
 */
#include <gtest/gtest.h>

#include "engine/core/Tweens.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Starts a move from whichever phase of the frame it is told to, and notes when it lands.
struct Mover : Component {
    enum class From { Update, DelayedCall, FixedUpdate, LateUpdate } from = From::Update;
    bool armed = false;
    double startedAt = -1, landedAt = -1;
    // Disarms first, so the callback that runs again next frame does not start a second move.
    void Launch() {
        armed = false;
        startedAt = world().time();
        Tweens(world()).Move(transform(), {1, 0, 0}, 0.5f).OnComplete([this] { landedAt = world().time(); });
    }
    void Update() override {
        if (armed && from == From::Update) Launch();
    }
    void FixedUpdate() override {
        if (armed && from == From::FixedUpdate) {
            armed = false;
            startedAt = world().fixedTime();
            // A tween updated with physics is timed on the fixed clock, so both of its times are
            // read from fixedTime.
            Tweens(world()).Move(transform(), {1, 0, 0}, 0.5f).SetUpdate(TweenUpdate::Physics).OnComplete([this] {
                landedAt = world().fixedTime();
            });
        }
    }
    void LateUpdate() override {
        if (armed && from == From::LateUpdate) Launch();
    }
};

}  // namespace

TEST(TweenTiming, ATweenEndsExactlyItsDurationAfterItWasMadeWhateverThePhase) {
    for (auto from :
         {Mover::From::Update, Mover::From::DelayedCall, Mover::From::FixedUpdate, Mover::From::LateUpdate}) {
        World w;
        Tweens(w);  // the service exists from the start, as in the program
        auto* m = w.CreateObject("M")->AddComponent<Mover>();
        m->from = from;
        // Starts away from time zero, with frames already behind it.
        w.Advance(0.1);
        if (from == Mover::From::DelayedCall)
            w.DelayedCall(
                0.2, [m] { m->Launch(); }, m);
        else
            m->armed = true;
        w.Advance(1.0);
        // Still -1 if the tween never completed.
        ASSERT_GE(m->landedAt, 0) << static_cast<int>(from);
        EXPECT_NEAR(m->landedAt - m->startedAt, 0.5, 1e-6) << static_cast<int>(from);
    }
}
