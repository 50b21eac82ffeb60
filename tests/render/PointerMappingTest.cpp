// Window points to game screen pixels, and the keyboard's virtual joystick as the game sees it.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/services/Input.h"
#include "render/PointerMapping.h"
#include "render/Window.h"

namespace {

using render::FitLetterbox;
using render::Letterbox;

TEST(PointerMapping, MapsWindowPointsIntoTheLetterboxedScreen) {
    const glm::vec2 screen(1080, 1920);
    struct Case {
        const char* what;
        glm::vec2 window, point, expected;
    };
    // Window y runs down and screen y runs up, so the top of the picture maps to 1920. In the 1600
    // x 900 window the scale is 900 / 1920 = 0.46875, the picture is 506.25 wide, and its left
    // edge is 253.125 from the centre. In the 540 x 1200 window it is 960 high, which leaves bars
    // of 120.
    const Case cases[] = {
        {"same aspect: top-left corner is the screen's top-left", {540, 960}, {0, 0}, {0, 1920}},
        {"same aspect: bottom-right", {540, 960}, {540, 960}, {1080, 0}},
        {"same aspect: centre", {540, 960}, {270, 480}, {540, 960}},
        {"wide window: bars left and right, centre still centre", {1600, 900}, {800, 450}, {540, 960}},
        {"wide window: the picture's left edge", {1600, 900}, {800 - 253.125f, 450}, {0, 960}},
        {"wide window: a point in the left bar clamps to the edge", {1600, 900}, {10, 900}, {0, 0}},
        {"tall window: bars above and below", {540, 1200}, {270, 120}, {540, 1920}},
    };
    for (const Case& c : cases) {
        const Letterbox box = FitLetterbox(c.window, screen);
        const glm::vec2 p = render::WindowToScreen(c.point, box, screen);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.what;
        // And back, for points inside the picture.
        if (p.x > 0 && p.x < screen.x && p.y > 0 && p.y < screen.y) {
            // Points on the edge are left out, because a clamped point no longer tells where in
            // the bar it came from.
            const glm::vec2 back = render::ScreenToWindow(p, box, screen);
            EXPECT_NEAR(back.x, c.point.x, 0.01f) << c.what;
            EXPECT_NEAR(back.y, c.point.y, 0.01f) << c.what;
        }
    }
}

TEST(PointerMapping, DegenerateSizesStayFinite) {
    // A window without size gives a scale of zero, which the way back to the screen would divide
    // by. Any finite answer will do.
    const Letterbox box = FitLetterbox({0, 0}, {1080, 1920});
    const glm::vec2 p = render::WindowToScreen({5, 5}, box, {1080, 1920});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// What the game sees, frame by frame, while a key is held and then released.
struct Seen {
    // down and up report a change in this frame, while held reports a state that lasts.
    bool down, held, up;
    glm::vec2 at;
};

Seen Step(engine::World& world, render::KeyDrag& drag, glm::ivec2 dir) {
    engine::Input& in = world.Service<engine::Input>();
    // The drag must feed the input before the frame runs, as the flags read below are those of the
    // frame just run.
    drag.Update(dir, in);
    world.Frame(engine::World::kHeadlessFrame);
    return {in.PointerWentDown(), in.PointerHeld(), in.PointerWentUp(), in.PointerPosition()};
}

TEST(KeyDrag, PressesWhereTheDragStartsThenMovesThenReleases) {
    engine::World world;
    engine::Input& in = world.Service<engine::Input>();
    in.SetScreenSize(1000, 2000);
    render::KeyDrag drag;
    const glm::vec2 press = render::KeyDrag::kPressPoint * glm::vec2(1000, 2000);
    // The reach is a share of the width, for vertical drags too. The unequal screen sides would
    // show up a mix-up with the height.
    const float reach = render::KeyDrag::kReach * 1000;

    Seen s = Step(world, drag, {0, 1});  // W goes down
    EXPECT_TRUE(s.down);
    EXPECT_EQ(s.at, press) << "the press must land at the drag's start, not already moved";
    s = Step(world, drag, {0, 1});
    EXPECT_TRUE(s.held);
    EXPECT_NEAR(s.at.y - press.y, reach, 1e-3f);  // screen up
    EXPECT_NEAR(s.at.x, press.x, 1e-3f);

    s = Step(world, drag, {1, 1});  // D joins: diagonal, same reach
    // The direction (1, 1) is about 1.41 long, so it has to be normalised for the diagonal to keep
    // the same reach.
    EXPECT_NEAR(glm::length(s.at - press), reach, 1e-3f);
    EXPECT_GT(s.at.x, press.x);

    s = Step(world, drag, {0, 0});  // all released
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(s.held);
    EXPECT_FALSE(drag.Active());

    // The release lasts one frame and must not be reported again.
    s = Step(world, drag, {0, 0});
    EXPECT_FALSE(s.down || s.held || s.up);
}

TEST(KeyDrag, TappedKeyStillPressesAndReleases) {
    engine::World world;
    render::KeyDrag drag;
    EXPECT_TRUE(Step(world, drag, {-1, 0}).down);
    // Only one frame had the key down, so the release has to follow straight on the press.
    const Seen s = Step(world, drag, {0, 0});  // released before any move went out
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(drag.Active());
}

TEST(KeyDrag, CancelReleasesTheHeldPointer) {
    engine::World world;
    engine::Input& in = world.Service<engine::Input>();
    render::KeyDrag drag;
    Step(world, drag, {1, 0});
    Step(world, drag, {1, 0});
    // Cancel writes to the input itself, without an Update, and the release is seen once the next
    // frame has run.
    drag.Cancel(in);
    world.Frame(engine::World::kHeadlessFrame);
    EXPECT_TRUE(in.PointerWentUp());
    EXPECT_FALSE(drag.Active());
}

}  // namespace

TEST(WindowShape, FollowsTheScreensShapeWithItsLongSideKept) {
    struct Case {
        int screenW, screenH, width, height;
    };
    // The long side becomes 960 and the other follows: 720 x 1280 gives 960 * 720 / 1280 = 540.
    // For 4096 x 1 the short side would be about 0.23, so it is raised to 1.
    const Case cases[] = {
        {1080, 1920, 540, 960},  // the default portrait phone
        {1920, 1080, 960, 540},  // landscape: a landscape window, not a letterboxed strip
        {720, 1280, 540, 960},  {1000, 1000, 960, 960}, {4096, 1, 960, 1},  // never zero
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so no size carries over from the one before.
        render::WindowOptions o;
        o.FitToScreen(c.screenW, c.screenH);
        EXPECT_EQ(o.width, c.width) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(o.height, c.height) << c.screenW << "x" << c.screenH;
    }
    render::WindowOptions o;
    o.FitToScreen(0, 500);  // not a screen: the default stays
    EXPECT_EQ(o.width, 540);
}
