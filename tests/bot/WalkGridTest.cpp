// The bot's walk grid, built from footprints alone: walks go round obstacles and avoided
// areas, and a ground cut in two has no walk across.
#include <gtest/gtest.h>

#include <utility>

#include "app/BotWalkGrid.h"

using app::bot::CostArea;
using app::bot::Footprint;
using app::bot::WalkGrid;

namespace {

Footprint Box(glm::vec2 centre, glm::vec2 half) {
    Footprint f;
    f.centre = centre;
    f.half = half;
    f.yMax = 1;
    return f;
}

/// Every point of the walk, sampled every 5 cm from `from`, stands on walkable ground and
/// outside `keepOut`.
void ExpectWalkStaysClear(const WalkGrid& grid, glm::vec3 from, const std::vector<glm::vec3>& legs,
                          const Footprint& keepOut) {
    for (const glm::vec3& to : legs) {
        const int steps = static_cast<int>(glm::length(to - from) / 0.05f) + 1;
        for (int k = 1; k < steps; ++k) {
            const glm::vec3 p = from + (to - from) * (static_cast<float>(k) / steps);
            EXPECT_TRUE(grid.Walkable(p)) << p.x << ", " << p.z;
            EXPECT_FALSE(keepOut.Contains({p.x, p.z})) << p.x << ", " << p.z;
        }
        from = to;
    }
}

// A 20 m square of ground with a wall across its middle, open at one end.
struct WalledGround {
    Footprint ground = Box({0, 0}, {10, 10});
    Footprint wall = Box({-2, 0}, {8, 0.5f});  // leaves x from 6 to 10 open
    WalkGrid grid;
    WalledGround() { grid.Build({ground}, {wall}, nullptr); }
};

}  // namespace

TEST(WalkGrid, AWalkGoesRoundAWallAndEndsWhereAsked) {
    WalledGround g;
    const glm::vec3 from(-5, 0, -5), to(-5, 0, 5);
    std::vector<glm::vec3> legs;
    ASSERT_TRUE(g.grid.FindPath(from, to, legs));
    ASSERT_GE(legs.size(), 2u);  // not straight across
    EXPECT_EQ(legs.back(), to);
    ExpectWalkStaysClear(g.grid, from, legs, g.wall);
    // Round the wall's end (kept 0.5 m off it) is the shortest way; the search may come within
    // 15 % of it.
    const glm::vec3 nearEnd(6.5f, 0, -1), farEnd(6.5f, 0, 1);
    const float shortest = glm::length(nearEnd - from) + glm::length(farEnd - nearEnd) + glm::length(to - farEnd);
    float walked = 0;
    glm::vec3 at = from;
    for (const glm::vec3& p : legs) walked += glm::length(p - std::exchange(at, p));
    EXPECT_GT(walked, shortest - 0.1f);
    EXPECT_LT(walked, 1.15f * shortest);
}

// With nothing in the way the walk is one straight leg; an avoided area on that line is still
// walked round, though no obstacle is in the way.
TEST(WalkGrid, AClearWayIsOneLegUnlessAnAvoidedAreaLiesOnIt) {
    WalledGround g;
    const glm::vec3 from(-5, 0, -5), to(5, 0, -3);
    std::vector<glm::vec3> legs;
    ASSERT_TRUE(g.grid.FindPath(from, to, legs));
    EXPECT_EQ(legs, std::vector<glm::vec3>{to});

    const Footprint avoided = Box({0, -4}, {0.6f, 0.6f});
    g.grid.SetCosts({CostArea{avoided, 30.f}});
    ASSERT_TRUE(g.grid.FindPath(from, to, legs));
    EXPECT_GE(legs.size(), 2u);
    EXPECT_EQ(legs.back(), to);
    ExpectWalkStaysClear(g.grid, from, legs, avoided);
}

TEST(WalkGrid, AGroundCutInTwoHasNoWalkAcross) {
    const Footprint ground = Box({0, 0}, {10, 10}), wall = Box({0, 0}, {12, 0.5f});
    WalkGrid grid;
    grid.Build({ground}, {wall}, nullptr);
    std::vector<glm::vec3> legs;
    EXPECT_FALSE(grid.FindPath({-5, 0, -5}, {-5, 0, 5}, legs));
    EXPECT_TRUE(grid.FindPath({-5, 0, -5}, {5, 0, -5}, legs));
}

TEST(WalkGrid, AnAvoidedAreaIsWalkedRoundWhenThereIsRoom) {
    const Footprint ground = Box({0, 0}, {10, 10}), avoided = Box({0, 0}, {2, 2});
    WalkGrid grid;
    grid.Build({ground}, {}, nullptr);
    grid.SetCosts({CostArea{avoided, 30.f}});
    const glm::vec3 from(-6, 0, 0), to(6, 0, 0);
    std::vector<glm::vec3> legs;
    ASSERT_TRUE(grid.FindPath(from, to, legs));
    ExpectWalkStaysClear(grid, from, legs, avoided);
}

TEST(WalkGrid, NothingIsWalkableBeforeItIsBuilt) {
    WalkGrid grid;
    grid.Build({}, {}, nullptr);
    std::vector<glm::vec3> legs;
    EXPECT_FALSE(grid.Built());
    EXPECT_FALSE(grid.FindPath({0, 0, 0}, {1, 0, 1}, legs));
    EXPECT_FALSE(grid.Walkable({0, 0, 0}));
}

// Searches keep their marks and costs between walks: each walk must come out as it would on
// a grid fresh for it, whatever the walks and costs before it were.
TEST(WalkGrid, AWalkIsTheSameWhateverTheWalksBeforeIt) {
    const Footprint ground = Box({0, 0}, {10, 10}), wall = Box({-2, 0}, {8, 0.5f}), avoided = Box({3, 5}, {2, 2});
    struct Walk {
        glm::vec3 from, to;
        std::vector<CostArea> costs;
    };
    const std::vector<Walk> walks = {
        {{-5, 0, -5}, {-5, 0, 5}, {}},
        {{-6, 0, 5}, {8, 0, 5}, {CostArea{avoided, 30.f}}},
        {{-5, 0, -5}, {-5, 0, 5}, {}},    // the avoided cells are plain again
        {{-5, 0, -5}, {-5, 0, -20}, {}},  // off the ground: the nearest free cell
        {{8, 0, -8}, {-8, 0, 8}, {CostArea{avoided, 1.6f}, CostArea{avoided, 30.f}}},
        {{-6, 0, 5}, {8, 0, 5}, {CostArea{avoided, 30.f}}},
    };
    WalkGrid reused;
    reused.Build({ground}, {wall}, nullptr);
    for (size_t i = 0; i < walks.size(); ++i) {
        WalkGrid fresh;
        fresh.Build({ground}, {wall}, nullptr);
        fresh.SetCosts(walks[i].costs);
        reused.SetCosts(walks[i].costs);
        std::vector<glm::vec3> expected, got;
        const bool found = fresh.FindPath(walks[i].from, walks[i].to, expected);
        EXPECT_EQ(reused.FindPath(walks[i].from, walks[i].to, got), found) << "walk " << i;
        EXPECT_EQ(got, expected) << "walk " << i;
    }
    // Built again on other ground, with the same areas as the last walk: nothing of the old
    // grid's costs or cells is carried over.
    const Footprint moved = Box({3, 2}, {10, 10});
    reused.Build({moved}, {wall}, nullptr);
    WalkGrid fresh;
    fresh.Build({moved}, {wall}, nullptr);
    for (WalkGrid* g : {&reused, &fresh}) g->SetCosts(walks.back().costs);
    std::vector<glm::vec3> expected, got;
    ASSERT_TRUE(fresh.FindPath(walks.back().from, walks.back().to, expected));
    ASSERT_TRUE(reused.FindPath(walks.back().from, walks.back().to, got));
    EXPECT_EQ(got, expected);
}
