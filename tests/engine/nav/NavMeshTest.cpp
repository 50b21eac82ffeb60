#include "engine/nav/NavMesh.h"

#include "NavTestLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using engine::NavBox;
using engine::NavBuildInput;
using engine::NavMesh;

TEST(NavMesh, BuildsGroundAndObstaclesCutIt) {
    NavBuildInput in = navtest::GroundWithPillar();
    // A kerb lower than the climb height and a turned box must cut the mesh too.
    in.obstacles.push_back({glm::vec3(6.0f, 0.1f, 6.0f), glm::vec3(1.0f, 0.1f, 1.0f)});
    in.obstacles.push_back(NavBox::FromYaw(glm::vec3(-6.0f, 1.0f, -6.0f), glm::vec3(2.5f, 1.0f, 0.25f), 45.0f));
    NavMesh mesh;
    navtest::Build(mesh, in);
    EXPECT_GT(mesh.PolygonCount(), 0);

    struct Case {
        const char* what;
        glm::vec3 p;
        bool onMesh;
    };
    const Case cases[] = {
        {"open ground", {5.0f, 0.0f, -5.0f}, true},
        {"pillar centre", {0.0f, 0.0f, 0.0f}, false},
        {"within agent radius of the pillar", {2.2f, 0.0f, 0.0f}, false},
        {"on the low kerb", {6.0f, 0.2f, 6.0f}, false},
        // Yaw 45 turns the box's long local x axis toward (1, 0, -1).
        {"along the turned box", {-6.0f + 1.2f, 0.0f, -6.0f - 1.2f}, false},
        {"where the box would be unturned", {-6.0f + 2.0f, 0.0f, -6.0f}, true},
        {"within agent radius of the ground edge", {9.8f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        glm::vec3 hit;
        const bool found = mesh.SamplePosition(c.p, 0.3f, &hit);
        EXPECT_EQ(found, c.onMesh) << c.what;
    }
}

TEST(NavMesh, BadInputIsReportedAndKeepsTheEarlierMesh) {
    NavMesh mesh;
    navtest::Build(mesh, navtest::GroundWithPillar());
    const int polys = mesh.PolygonCount();

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        NavBuildInput in;
    };
    std::vector<Case> cases;
    cases.push_back({"no walkable boxes", NavBuildInput{}});
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.walkable[0].halfExtents.x = 0.0f;
        cases.push_back({"flat-sided ground", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.obstacles[0].halfExtents.y = 0.0f;
        cases.push_back({"zero-height obstacle", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.obstacles[0].centre.x = nan;
        cases.push_back({"NaN obstacle", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.walkable[0].rotation = glm::quat(0.0f, 0.0f, 0.0f, 0.0f);
        cases.push_back({"zero quaternion", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.settings.cellSize = 0.0f;
        cases.push_back({"zero cell size", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.settings.cellSize = 0.001f;
        cases.push_back({"grid too large", in});
    }
    {
        NavBuildInput in = navtest::GroundWithPillar();
        in.obstacles.push_back({glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(11.0f, 1.0f, 11.0f)});
        cases.push_back({"ground fully covered", in});
    }
    for (const Case& c : cases) {
        EXPECT_NE(mesh.Build(c.in), "") << c.what;
        EXPECT_TRUE(mesh.IsBuilt()) << c.what;
        EXPECT_EQ(mesh.PolygonCount(), polys) << c.what;
    }
}

TEST(NavMesh, QueriesOnAnUnbuiltMeshFindNothing) {
    NavMesh mesh;
    glm::vec3 hit(7.0f);
    EXPECT_FALSE(mesh.SamplePosition(glm::vec3(0.0f), 100.0f, &hit));
    EXPECT_EQ(hit, glm::vec3(7.0f));
    EXPECT_EQ(mesh.MoveAlongSurface(glm::vec3(1.0f), glm::vec3(2.0f)), glm::vec3(1.0f));
}

TEST(NavMesh, SamplePositionFindsTheNearestWalkablePoint) {
    NavMesh mesh;
    navtest::Build(mesh, navtest::GroundWithPillar());
    const NavBox pillar = navtest::GroundWithPillar().obstacles[0];

    struct Case {
        const char* what;
        glm::vec3 p;
        float maxDistance;
        bool found;
        glm::vec3 expected;  // checked when found
        float tolerance;
    };
    const Case cases[] = {
        {"on the mesh", {5.0f, 0.0f, 3.0f}, 1.0f, true, {5.0f, 0.0f, 3.0f}, 0.05f},
        {"above the mesh", {5.0f, 1.5f, 3.0f}, 2.0f, true, {5.0f, 0.0f, 3.0f}, 0.05f},
        {"below the mesh", {-4.0f, -0.8f, 6.0f}, 1.0f, true, {-4.0f, 0.0f, 6.0f}, 0.05f},
        // Pushed out across the nearest side (+x) to the eroded border (radius 0.4 plus a cell).
        {"inside the pillar", {1.5f, 0.0f, 0.3f}, 3.0f, true, {2.6f, 0.0f, 0.3f}, 0.35f},
        {"far search is still exact", {5.0f, 6.0f, 3.0f}, 10.0f, true, {5.0f, 0.0f, 3.0f}, 0.05f},
        {"too far above", {5.0f, 3.0f, 3.0f}, 2.0f, false, {}, 0.0f},
        {"off the ground", {14.0f, 0.0f, 0.0f}, 2.0f, false, {}, 0.0f},
        {"negative distance", {5.0f, 0.0f, 3.0f}, -1.0f, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        glm::vec3 hit(0.0f);
        ASSERT_EQ(mesh.SamplePosition(c.p, c.maxDistance, &hit), c.found) << c.what;
        if (!c.found) {
            continue;
        }
        EXPECT_LE(glm::distance(hit, c.p), c.maxDistance) << c.what;
        EXPECT_NEAR(hit.x, c.expected.x, c.tolerance) << c.what;
        EXPECT_NEAR(hit.y, c.expected.y, 0.05f) << c.what;
        EXPECT_NEAR(hit.z, c.expected.z, c.tolerance) << c.what;
        EXPECT_FALSE(navtest::InFootprint(pillar, hit, 0.2f)) << c.what;
    }
}

// Walks like the player does: many short moves of one frame each.
static glm::vec3 Walk(const NavMesh& mesh, glm::vec3 from, glm::vec3 step, int steps) {
    glm::vec3 p = from;
    for (int i = 0; i < steps; ++i) {
        p = mesh.MoveAlongSurface(p, p + step);
    }
    return p;
}

TEST(NavMesh, MoveAlongSurfaceStopsAtWallsAndEdgesAndSlides) {
    NavMesh mesh;
    navtest::Build(mesh, navtest::GroundWithPillar());

    // Straight into the pillar's -x face: stops short of it.
    const glm::vec3 atWall = Walk(mesh, {-5.0f, 0.0f, 0.5f}, {0.1f, 0.0f, 0.0f}, 50);
    EXPECT_LT(atWall.x, -2.2f);
    EXPECT_GT(atWall.x, -3.0f);
    EXPECT_NEAR(atWall.z, 0.5f, 0.05f);

    // Diagonally into it: keeps the sideways part of the move.
    const glm::vec3 slid = Walk(mesh, {-3.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.1f}, 10);
    EXPECT_LT(slid.x, -2.2f);
    EXPECT_NEAR(slid.z, 1.0f, 0.05f);

    // Off the ground's edge: stops inside it, on the surface.
    const glm::vec3 atEdge = Walk(mesh, {8.0f, 0.0f, 5.0f}, {0.1f, 0.0f, 0.0f}, 40);
    EXPECT_LT(atEdge.x, 9.7f);
    EXPECT_GT(atEdge.x, 8.9f);
    EXPECT_NEAR(atEdge.z, 5.0f, 0.05f);
    EXPECT_NEAR(atEdge.y, 0.0f, 0.05f);

    // A free move ends where asked, with y put back on the surface.
    const glm::vec3 free = mesh.MoveAlongSurface({5.0f, 0.3f, 5.0f}, {5.5f, 2.0f, 4.5f});
    EXPECT_NEAR(free.x, 5.5f, 1e-3f);
    EXPECT_NEAR(free.z, 4.5f, 1e-3f);
    EXPECT_NEAR(free.y, 0.0f, 0.05f);

    // Nowhere near the mesh: stays put.
    const glm::vec3 lost(40.0f, 0.0f, 0.0f);
    EXPECT_EQ(mesh.MoveAlongSurface(lost, {41.0f, 0.0f, 0.0f}), lost);
}

TEST(NavMesh, MovesFromTheLastPolygonEndWhereAFreshSearchWould) {
    // A platform beside the pillar, too high to climb, gives points two surfaces to choose
    // between that no move joins.
    NavBuildInput in = navtest::GroundWithPillar();
    in.walkable.push_back({glm::vec3(5.0f, 0.5f, 5.0f), glm::vec3(2.0f, 0.5f, 2.0f)});
    NavMesh walked, fresh;
    navtest::Build(walked, in);
    navtest::Build(fresh, in);

    // The same walk on both meshes, along the platform's sides and into the pillar; on
    // `fresh` a far walker moves between its steps, so each of its moves starts from a
    // polygon nowhere near it. Heights are carried over as the player keeps its own, some
    // high enough above the ground beside the platform that its top is nearer.
    const glm::vec2 targets[] = {{5, -6}, {5, 8}, {3.1f, 8}, {3.1f, -1}, {7.2f, 4}, {-5, 5}, {-5, -5}, {2.5f, -0.5f}};
    const float heights[] = {0.0f, 0.6f, 1.2f, 0.3f, 1.6f};
    glm::vec3 a{-8.0f, 0.0f, -6.0f}, b = a, far{-9.0f, 0.0f, 9.0f};
    int moves = 0;
    for (const glm::vec2& target : targets) {
        for (int i = 0; i < 200; ++i, ++moves) {
            const glm::vec2 to = target - glm::vec2(a.x, a.z);
            const float left = glm::length(to);
            if (left < 0.05f) break;
            const glm::vec2 step = to * std::min(1.0f, 0.1f / left);
            const glm::vec3 na = walked.MoveAlongSurface(a, a + glm::vec3(step.x, 0.0f, step.y));
            far = fresh.MoveAlongSurface(far, far + glm::vec3(0.01f, 0.0f, 0.0f));
            const glm::vec3 nb = fresh.MoveAlongSurface(b, b + glm::vec3(step.x, 0.0f, step.y));
            ASSERT_EQ(na, nb) << "move " << moves;
            a = b = {na.x, heights[(moves / 7) % 5], na.z};
        }
    }
    EXPECT_GT(moves, 300);
}
