/*
 * Checks how queued pointer events turn into per-frame state. PointerDown, PointerMove and
 * PointerUp only add to a queue; World::Frame samples it before the physics steps, and the down,
 * held and up flags then stay fixed until the next frame. A frame takes in at most one press
 * change, and the rest wait their turn. The last test covers the screen size and the input that is
 * refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/Input.h"

using namespace engine;

namespace {

struct Snapshot {
    bool down, held, up;
    glm::vec2 pos;
};

Snapshot Take(const Input& in) {
    return {in.PointerWentDown(), in.PointerHeld(), in.PointerWentUp(), in.PointerPosition()};
}

// The trace label tells which step of a test failed, since every failure is reported from these
// same lines.
void ExpectState(const Input& in, bool down, bool held, bool up, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(in.PointerWentDown(), down);
    EXPECT_EQ(in.PointerHeld(), held);
    EXPECT_EQ(in.PointerWentUp(), up);
}

// Records what every physics step of a frame sees.
struct StepProbe : Component {
    std::vector<Snapshot> seen;
    // Runs inside World::Frame, so it records what game code sees during a step, not the state
    // left after the frame.
    void FixedUpdate() override { seen.push_back(Take(world().Service<Input>())); }
};

}  // namespace

TEST(Input, PressHoldAndReleaseAcrossFrames) {
    World w;
    Input& in = w.Service<Input>();
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, false, false, "idle");

    in.PointerDown(100, 200);
    EXPECT_FALSE(in.PointerHeld()) << "nothing changes before the frame samples";
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, true, true, false, "press frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 200));

    in.PointerMove(150, 260);
    w.Frame(World::kHeadlessFrame);
    // down lasts for the press frame only, while held goes on until the release.
    ExpectState(in, false, true, false, "drag frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(150, 260));

    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, true, false, "held frame");

    in.PointerUp();
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, false, true, "release frame");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(150, 260)) << "a release without a position keeps the last one";

    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, false, false, "after release");
}

TEST(Input, TwoPressChangesQueuedInOneFrameAreSeenOnConsecutiveFrames) {
    World w;
    Input& in = w.Service<Input>();

    // A tap shorter than a frame: down, a move, up.
    in.PointerDown(10, 10);
    in.PointerMove(20, 30);
    in.PointerUp(25, 35);
    // Sampling takes the press and the move, then stops at the release, because that would be a
    // second press change in one frame. Otherwise the tap would never be seen as held.
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, true, true, false, "tap: press");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(20, 30)) << "the move before the release belongs to the press frame";
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, false, true, "tap: release");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(25, 35));
    EXPECT_EQ(in.PendingEvents(), 0u);

    // Release and press again within one frame while held.
    in.PointerDown(0, 0);
    w.Frame(World::kHeadlessFrame);
    in.PointerUp();
    in.PointerDown(300, 400);
    w.Frame(World::kHeadlessFrame);
    // The release comes first and the new press has to wait a frame, so game code sees both edges.
    ExpectState(in, false, false, true, "re-press: release");
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, true, true, false, "re-press: press");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(300, 400));

    // A repeated down while held is only a move; an up while released is nothing.
    in.PointerDown(310, 410);
    w.Frame(World::kHeadlessFrame);
    ExpectState(in, false, true, false, "second down");
    EXPECT_EQ(in.PointerPosition(), glm::vec2(310, 410));
    in.PointerUp();
    in.PointerUp();
    w.Frame(World::kHeadlessFrame);
    w.Frame(World::kHeadlessFrame);
    // Had the second up been queued as a release of its own, it would show here, on the second
    // frame.
    ExpectState(in, false, false, false, "second up");
}

TEST(Input, SampledBeforeThePhysicsStepsSoEveryStepOfTheFrameSeesThePress) {
    World w;
    Input& in = w.Service<Input>();
    auto* probe = w.CreateObject("Probe")->AddComponent<StepProbe>();
    in.PointerDown(5, 6);
    w.Frame(0.04);  // two physics steps
    ASSERT_EQ(probe->seen.size(), 2u);
    for (const Snapshot& s : probe->seen) {
        EXPECT_TRUE(s.down);
        EXPECT_EQ(s.pos, glm::vec2(5, 6));
    }
    // One more physics step, in a new frame: the press is now only held.
    w.Frame(0.02);
    ASSERT_EQ(probe->seen.size(), 3u);
    EXPECT_FALSE(probe->seen[2].down);
    EXPECT_TRUE(probe->seen[2].held);
}

TEST(Input, AnotherInputSourceSamplesBesideIt) {
    // Declared before the world, so it outlives it; the world is given a bare pointer.
    struct Source final : WorldSystem {
        int samples = 0;
        void SampleInput(World&) override { ++samples; }
    } other;
    World w;
    w.AddSystem(&other, SystemOrder::Input);
    w.Service<Input>().PointerDown(1, 1);
    w.Frame(World::kHeadlessFrame);
    // A frame samples each input source once, and the extra source does not take the press away
    // from Input.
    EXPECT_EQ(other.samples, 1);
    EXPECT_TRUE(w.Service<Input>().PointerWentDown());
    w.RemoveSystem(&other);
}

TEST(Input, ScreenSizeDefaultsToPortraitAndRefusesNonsense) {
    World w;
    Input& in = w.Service<Input>();
    EXPECT_EQ(in.ScreenSize(), glm::vec2(1080, 1920));
    std::vector<glm::vec2> changes;
    in.OnScreenSizeChanged.Add([&](glm::vec2 s) { changes.push_back(s); });
    in.SetScreenSize(720, 1280);
    in.SetScreenSize(720, 1280);  // unchanged: no event
    // A zero width is refused: the size stays, no event is sent, and the warning quotes the size
    // as "0x500".
    in.SetScreenSize(0, 500);
    EXPECT_EQ(in.ScreenSize(), glm::vec2(720, 1280));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], glm::vec2(720, 1280));
    ASSERT_EQ(Log::Get().Entries().size(), 1u);
    EXPECT_NE(Log::Get().Entries()[0].message.find("0x500"), std::string::npos);

    in.PointerDown(std::nanf(""), 3);
    EXPECT_EQ(in.PendingEvents(), 0u) << "a position that is not a number is not queued";
    // The refused position logs a second entry after the one for the screen size.
    EXPECT_EQ(Log::Get().Entries().size(), 2u);
}
