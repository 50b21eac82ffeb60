// The kept shadow map's plan, frame by frame: what it holds, what it draws again, and when the
// frame draws every caster live instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/ShadowCache.h"

namespace {

using render::LightFrame;
using render::ShadowCache;
using render::StillCaster;

// Straight down, 10 cm texels, a 51.2 m box round the origin.
LightFrame Frame(float texel = 0.1f) {
    LightFrame f;
    f.view = glm::lookAt(glm::vec3(0, 1, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    f.texel = glm::vec2(texel);
    f.lo = glm::vec2(-256 * texel);
    f.hi = glm::vec2(256 * texel);
    f.nearZ = -45;
    f.farZ = 12;
    return f;
}

StillCaster At(uint64_t key, glm::vec3 p, float r = 1) { return {key, p, r}; }

TEST(ShadowCache, KeepsWhatStandsStillAndDrawsAgainOnlyWhereSomethingChanged) {
    ShadowCache cache;
    const LightFrame f = Frame();
    std::vector<StillCaster> casters = {At(1, {0, 1, 0}), At(2, {10, 1, 10})};

    struct Step {
        const char* what;
        std::vector<StillCaster> casters;
        bool cached, redraw;
        std::vector<int> kept, draw;
    };
    const std::vector<StillCaster> moved = {At(1, {0, 1, 0}), At(3, {12, 1, 10})};  // 2 went 2 m east, as 3
    const std::vector<StillCaster> more = {At(1, {0, 1, 0}), At(3, {12, 1, 10}), At(4, {-8, 1, 0})};
    const Step steps[] = {
        {"first frame: nothing stood still yet", casters, false, false, {0, 0}, {0, 0}},
        {"built: its lower band, all live", casters, false, true, {0, 0}, {1, 0}},
        {"built: its upper band", casters, false, true, {0, 0}, {1, 1}},
        {"used: nothing changed", casters, true, false, {1, 1}, {0, 0}},
        {"one moved: live, drawn out where it stood", moved, true, true, {1, 0}, {0, 0}},
        {"it stays: kept where it is now", moved, true, true, {1, 1}, {0, 1}},
        {"one appears: live at once", more, true, false, {1, 1, 0}, {0, 0, 0}},
        {"and is kept the frame after", more, true, true, {1, 1, 1}, {0, 0, 1}},
        {"one goes: drawn out", moved, true, true, {1, 1}, {0, 0}},
    };
    for (const Step& s : steps) {
        const ShadowCache::Plan& p = cache.Next(f, s.casters, 7, 4096);
        EXPECT_EQ(p.cached, s.cached) << s.what;
        EXPECT_EQ(p.redraw, s.redraw) << s.what;
        for (size_t i = 0; i < s.kept.size(); ++i) {
            EXPECT_EQ(p.kept[i], s.kept[i]) << s.what << ", caster " << i;
            EXPECT_EQ(p.draw[i], s.draw[i]) << s.what << ", caster " << i;
        }
    }
}

TEST(ShadowCache, RedrawsOnlyRoundWhatChangedAndCopiesTheViewsBox) {
    ShadowCache cache;
    LightFrame f = Frame();
    std::vector<StillCaster> casters = {At(1, {0, 1, 0}), At(2, {20, 1, 0})};
    cache.Next(f, casters, 7, 4096);
    // Built a band of rows a frame, bottom to top, all live meanwhile; then used.
    int row = 0, frames = 0;
    for (; frames < 20; ++frames) {
        const ShadowCache::Plan& band = cache.Next(f, casters, 7, 4096);
        if (band.cached) break;
        ASSERT_TRUE(band.redraw);
        EXPECT_EQ(band.redrawLo, glm::ivec2(0, row));
        EXPECT_EQ(band.redrawHi.x, band.size.x);
        EXPECT_LE(band.size.x * (band.redrawHi.y - row), 512 * 512 + band.size.x);
        row = band.redrawHi.y;
    }
    const ShadowCache::Plan whole = cache.Next(f, casters, 7, 4096);
    ASSERT_TRUE(whole.cached);
    EXPECT_FALSE(whole.redraw);
    EXPECT_EQ(row, whole.size.y) << "the bands cover the map";
    EXPECT_GE(frames, 2);
    // The kept map holds the view's box (copied from where it lies) and every still caster.
    EXPECT_GE(whole.copyFrom.x, 0);
    EXPECT_GE(whole.copyFrom.y, 0);
    EXPECT_LE(whole.copyFrom.x + 512, whole.size.x);
    EXPECT_LE(whole.copyFrom.y + 512, whole.size.y);
    EXPECT_GE(whole.size.x, 512 + 160) << "room round the view";

    casters[1] = At(3, {20, 1, 2});
    const ShadowCache::Plan part = cache.Next(f, casters, 7, 4096);
    ASSERT_TRUE(part.redraw);
    // Round the one that moved (1 m spheres, 10 cm texels): some 2 x 4 m, nowhere near the other.
    const glm::ivec2 size = part.redrawHi - part.redrawLo;
    EXPECT_LE(size.x, 30);
    EXPECT_LE(size.y, 50);
    EXPECT_EQ(part.draw[0], 0);

    // The live box moved by whole texels lands on whole texels of the kept map.
    f.lo += glm::vec2(3, -2) * f.texel;
    f.hi += glm::vec2(3, -2) * f.texel;
    const glm::ivec2 before = part.copyFrom;
    const ShadowCache::Plan glided = cache.Next(f, casters, 7, 4096);
    ASSERT_TRUE(glided.cached);
    EXPECT_EQ(glided.copyFrom - before, glm::ivec2(3, -2));
}

TEST(ShadowCache, DrawsLiveWhileTheLightsPictureChangesAndBuildsOnceItHolds) {
    ShadowCache cache;
    const std::vector<StillCaster> casters = {At(1, {0, 1, 0})};
    for (int i = 0; i < 3; ++i) cache.Next(Frame(0.1f), casters, 7, 4096);
    ASSERT_TRUE(cache.Next(Frame(0.1f), casters, 7, 4096).cached);
    // A zoom: the texel changes every frame, and every frame draws live.
    for (float t : {0.11f, 0.12f, 0.13f}) EXPECT_FALSE(cache.Next(Frame(t), casters, 7, 4096).cached) << t;
    const ShadowCache::Plan& held = cache.Next(Frame(0.13f), casters, 7, 4096);
    EXPECT_TRUE(!held.cached && held.redraw && held.draw[0]) << "building";
    // Other models (a library reloaded): nothing of the kept map is used that frame.
    EXPECT_FALSE(cache.Next(Frame(0.13f), casters, 8, 4096).cached);
    // A view beyond the kept map: built again round it.
    LightFrame far = Frame(0.13f);
    far.lo += glm::vec2(500, 0);
    far.hi += glm::vec2(500, 0);
    const ShadowCache::Plan& moved = cache.Next(far, casters, 8, 4096);
    EXPECT_TRUE(!moved.cached && moved.redraw);
    EXPECT_EQ(moved.redrawLo, glm::ivec2(0));
    EXPECT_LE(moved.size.x, 4096);
}

}  // namespace
