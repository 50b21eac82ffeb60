// The window's own HUD pieces: the arrow at the picture's edge toward a marker out of view,
// and labels pulled inside the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/HudLayout.h"

using namespace render;

namespace {
constexpr float kPi = 3.14159265f;
}

TEST(EdgeArrow, PointsFromTheEdgeTowardMarkersOutOfViewAndHidesForThoseInView) {
    // A 540 x 960 picture with a bar of 20 points on its left.
    const Letterbox box{{20, 0}, {540, 960}};
    const HudLayout hud = LayoutHud(box, {1080, 1920});
    const float m = hud.edgeMargin;
    const glm::vec2 c = hud.picture.Centre();  // (290, 480)
    struct Case {
        const char* what;
        glm::vec2 target;
        bool behind;
        bool shown;
        glm::vec2 at;  // where the arrow sits (when shown)
        float angle;   // radians, window y down
    };
    const Case cases[] = {
        {"in view, centre", c, false, false, {}, 0},
        {"in view, near the corner", {25, 5}, false, false, {}, 0},
        {"right of the picture", {c.x + 1000, c.y}, false, true, {20 + 540 - m, c.y}, 0},
        {"above it", {c.x, -500}, false, true, {c.x, m}, -kPi / 2},
        {"below it", {c.x, 5000}, false, true, {c.x, 960 - m}, kPi / 2},
        {"far to the left, a little up", {-10000, c.y - 100}, false, true, {20 + m, c.y - 100 * (270 - m) / 10290}, 0},
        // Behind the camera a point projects mirrored through the centre: an apparent point
        // above the picture means the marker is below it.
        {"behind the camera", {c.x, -300}, true, true, {c.x, 960 - m}, kPi / 2},
        {"behind the camera, projected inside", {c.x + 10, c.y}, true, true, {20 + m, c.y}, kPi},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto a = PlaceEdgeArrow(k.target, k.behind, hud);
        ASSERT_EQ(a.has_value(), k.shown);
        if (!a) continue;
        EXPECT_NEAR(a->at.x, k.at.x, 0.5f);
        EXPECT_NEAR(a->at.y, k.at.y, 0.5f);
        const glm::vec2 toward = k.behind ? hud.picture.Centre() - k.target : k.target - hud.picture.Centre();
        EXPECT_NEAR(std::remainder(a->angle - std::atan2(toward.y, toward.x), 2 * kPi), 0.0f, 1e-3f);
        if (k.angle != 0) {
            EXPECT_NEAR(std::remainder(a->angle - k.angle, 2 * kPi), 0.0f, 1e-3f);
        }
        // Always inside the picture, clear of its edge.
        EXPECT_GE(a->at.x, hud.picture.min.x + m - 0.5f);
        EXPECT_LE(a->at.x, hud.picture.max.x - m + 0.5f);
        EXPECT_GE(a->at.y, hud.picture.min.y + m - 0.5f);
        EXPECT_LE(a->at.y, hud.picture.max.y - m + 0.5f);
    }
    // Not a number (a fault elsewhere): nothing, rather than an arrow in a random place.
    EXPECT_FALSE(PlaceEdgeArrow({NAN, 3}, false, hud).has_value());
}

TEST(EdgeArrow, LabelsNearTheEdgeArePulledInsideAndLargerOnesCentred) {
    const HudRect area{{0, 0}, {100, 50}};
    EXPECT_EQ(KeepInside({50, 25}, {20, 10}, area), glm::vec2(50, 25));   // already inside
    EXPECT_EQ(KeepInside({5, 25}, {20, 10}, area), glm::vec2(10, 25));    // cut on the left
    EXPECT_EQ(KeepInside({98, 49}, {20, 10}, area), glm::vec2(90, 45));   // the corner
    EXPECT_EQ(KeepInside({10, 10}, {300, 10}, area), glm::vec2(50, 10));  // wider than the area
}

// The size the edge pull measures is the size drawn: a small hint far off is raised to a readable
// height, so measuring it at its metric size would leave the raised text cut at the edge.
TEST(EdgeArrow, WorldLabelsAreNeverSmallerThanAPhoneCanRead) {
    EXPECT_FLOAT_EQ(WorldLabelSize(36, 1, 30, 960), 0.017f * 960);  // 0.36 m at 30 points a metre
    EXPECT_FLOAT_EQ(WorldLabelSize(100, -2, 60, 960), 120);         // large: its own size, mirrored
    EXPECT_FLOAT_EQ(WorldLabelSize(0, 1, 30, 960), 0);              // nothing to draw
}

TEST(Pop, ReadableAtAnyViewPopsInOnceAndFadesOnlyWhenTheUnitsStop) {
    const float base = 0.042f * 960;  // the play camera: ~30 points a metre
    EXPECT_FLOAT_EQ(PopAt(1, 0.5f, 1, 30, 960).size, base);
    EXPECT_FLOAT_EQ(PopAt(1, 0.5f, 1, 500, 960).size, 0.11f * 960);  // up close: capped
    // Pops in past full size and settles.
    EXPECT_LT(PopAt(0, 0, 1, 30, 960).size, 0.6f * base);
    EXPECT_NEAR(PopAt(0.12f, 0.12f, 1, 30, 960).size, 1.3f * base, 0.01f * base);
    EXPECT_FLOAT_EQ(PopAt(0.4f, 0.4f, 1, 30, 960).size, base);
    // Money paid unit by unit for two seconds: full size with a kick per unit, never back to
    // the small first frames; held over its spot until the units stop.
    const PopLook paying = PopAt(2, 0, 1, 30, 960);
    EXPECT_GE(paying.size, base);
    EXPECT_LE(paying.size, 1.1f * base);
    EXPECT_FLOAT_EQ(paying.rise, 0);
    EXPECT_FLOAT_EQ(paying.alpha, 1);
    // Then it rises and fades out over its life, and is gone after it.
    const PopLook late = PopAt(2.9f, 0.9f, 1, 30, 960);
    EXPECT_GT(late.rise, PopAt(2.5f, 0.5f, 1, 30, 960).rise);
    EXPECT_LT(late.alpha, 0.5f);
    EXPECT_FLOAT_EQ(PopAt(3.1f, 1.1f, 1, 30, 960).size, 0);
    EXPECT_FLOAT_EQ(PopAt(0, -0.1f, 1, 30, 960).size, 0);
}

TEST(FloatingJoystick, HiddenAtRestAndCentredWhereThePointerWentDown) {
    const glm::vec2 rest{540, 420};
    EXPECT_FALSE(FloatJoystick(false, {100, 100}, rest, rest).visible);
    const JoystickDraw d = FloatJoystick(true, {200, 900}, rest, rest + glm::vec2(150, 0));
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(d.base, glm::vec2(200, 900));
    EXPECT_EQ(d.handle, glm::vec2(350, 900));  // as far from the press as the game moved it
}

TEST(EdgeArrow, PointsAtAMarkerCutByTheEdgeThoughItsCentreIsInside) {
    const HudLayout hud = LayoutHud({{0, 0}, {540, 960}}, {1080, 1920});
    const auto a = PlaceEdgeArrow({270, 10}, false, hud, true);
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(a->at.y, hud.edgeMargin, 0.5f);
    EXPECT_NEAR(a->angle, -kPi / 2, 1e-3f);
    EXPECT_FALSE(PlaceEdgeArrow({270, 10}, false, hud).has_value());
}

// An arrow that would lie on a HUD panel comes in along its own line until clear of it.
TEST(EdgeArrow, ComesInAlongItsLineOffTheHudsPanels) {
    const HudLayout hud = LayoutHud({{0, 0}, {540, 960}}, {1080, 1920});
    const float m = hud.edgeMargin, r = 30;
    const HudRect money{{170, 20}, {370, 110}};  // top middle, as in portrait
    const HudRect corner{{440, 20}, {530, 110}};
    struct Case {
        const char* what;
        glm::vec2 target;
        std::vector<HudRect> panels;
        glm::vec2 at;
    };
    const Case cases[] = {
        {"straight up, under the money", {270, -500}, {money}, {270, 110 + r}},
        {"up and a little right, still under it", {320, -500}, {money}, {0, 0}},
        {"beside the money: left as it was", {30, -500}, {money}, {0, 0}},
        {"to the corner, under both in turn", {1040, -500}, {money, corner}, {0, 0}},
        {"below: no panel there", {270, 5000}, {money}, {270, 960 - m}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto plain = PlaceEdgeArrow(k.target, false, hud);
        const auto a = PlaceEdgeArrow(k.target, false, hud, false, k.panels, r);
        ASSERT_TRUE(plain && a);
        EXPECT_NEAR(a->angle, plain->angle, 1e-5f) << "points the same way";
        const glm::vec2 c = hud.picture.Centre(), d = k.target - c;
        EXPECT_NEAR(std::abs(d.x * (a->at.y - c.y) - d.y * (a->at.x - c.x)) / glm::length(d), 0.0f, 0.1f)
            << "on its line from the centre";
        for (const HudRect& p : k.panels)
            EXPECT_FALSE((HudRect{a->at - glm::vec2(r - 0.5f), a->at + glm::vec2(r - 0.5f)}.Overlaps(p)));
        if (k.at != glm::vec2(0)) {
            EXPECT_NEAR(a->at.x, k.at.x, 1.0f);
            EXPECT_NEAR(a->at.y, k.at.y, 1.0f);
        }
    }
    // A picture all panel: the arrow keeps to its edge rather than vanish or leave the picture.
    const auto a = PlaceEdgeArrow({270, -500}, false, hud, false, {hud.picture}, r);
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(a->at.y, m, 0.5f);
}

TEST(Pop, SitsOverItsPointClearOfTheHeadBelowAndOfTheWorldsLabels) {
    const HudRect picture{{0, 0}, {540, 960}};
    const glm::vec2 at(200, 400), text(60, 40), box(66, 46);
    struct Case {
        const char* what;
        std::vector<HudRect> labels;
        float y;  // its middle
    };
    const Case cases[] = {
        {"nothing near: its bottom at the point", {}, 380},
        {"a label where its bottom half would be: still lifted", {{{150, 390}, {250, 405}}}, 380},
        {"a label over it: its middle at the point", {{{150, 350}, {250, 365}}}, 400},
        {"labels both ways: lifted", {{{150, 350}, {250, 365}}, {{150, 415}, {250, 430}}}, 380},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const glm::vec2 p = PlacePop(at, text, box, k.labels, picture);
        EXPECT_NEAR(p.x, 200, 1e-3f);
        EXPECT_NEAR(p.y, k.y, 1e-3f);
    }
    // At the top edge it stays inside.
    EXPECT_NEAR(PlacePop({200, 10}, text, box, {}, picture).y, 23, 1e-3f);
}

TEST(StackBadge, SitsBesideTheStackClearOfTheWorldsLabels) {
    const HudRect picture{{0, 0}, {540, 960}};
    const glm::vec2 top(270, 480), half(30, 12);
    const float side = 10, gap = 2;
    const HudRect onRight{{300, 470}, {360, 490}}, onLeft{{180, 470}, {240, 490}};
    const HudRect aboveRight{{300, 430}, {360, 462}};  // the next wish up a queue's column
    struct Case {
        const char* what;
        glm::vec2 top;
        std::vector<HudRect> avoid;
        glm::vec2 at;
    };
    const Case cases[] = {
        {"nothing near: on the right", top, {}, {310, 480}},
        {"a wish on the right: on the left", top, {onRight}, {230, 480}},
        {"both sides taken: over the right one", top, {onRight, onLeft}, {310, 470 - 12 - gap}},
        {"and over the wish above it too", top, {onRight, onLeft, aboveRight}, {310, 430 - 12 - gap}},
        {"a wish just clear of it, closer than the gap: on the left", top, {{{341, 470}, {380, 490}}}, {230, 480}},
        {"at the picture's right edge: pulled inside", {530, 480}, {}, {510, 480}},
        {"no room above: on the right as before", {270, 20}, {{{300, 0}, {360, 40}}, {{180, 0}, {240, 40}}}, {310, 20}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const glm::vec2 at = PlaceBadge(k.top, half, side, gap, k.avoid, picture);
        EXPECT_NEAR(at.x, k.at.x, 0.01f);
        EXPECT_NEAR(at.y, k.at.y, 0.01f);
        EXPECT_TRUE((HudRect{at - half, at + half}).Inside(picture));
    }
}

TEST(StackBadge, ShowsOnlyWhileItsStackIsInOrNextToThePicture) {
    const HudRect picture{{0, 0}, {540, 960}};
    const glm::vec2 half(30, 12);
    struct Case {
        const char* what;
        glm::vec2 top;
        bool shows;
    };
    const Case cases[] = {
        {"in the picture", {270, 480}, true},
        {"just past the right edge: pulled inside", {560, 480}, true},
        {"just over the top edge", {270, 975}, true},
        {"the player well off the picture (a showcase elsewhere)", {900, 480}, false},
        {"far below it", {270, -300}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(BadgeShows(k.top, half, picture), k.shows);
    }
}
