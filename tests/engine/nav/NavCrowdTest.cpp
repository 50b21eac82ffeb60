/*
 * Steps crowds of agents over small navigation meshes at a fixed 60 frames a second and checks
 * what the crowd then reports. The mesh has to be built before a crowd is made on it.
 * SetDestination leaves a path pending, a later Update computes it, and further Updates walk the
 * agent along it, so the tests step frames between giving an order and reading the result. The
 * fixture gives its tests a fresh ground with a pillar in the middle, while the maze and density
 * tests build levels of their own.
 */
#include "engine/nav/NavCrowd.h"

#include "NavTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using engine::AgentId;
using engine::AgentParams;
using engine::NavBox;
using engine::NavCrowd;
using engine::NavMesh;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The arrival test characters use.
bool Arrived(const NavCrowd& crowd, AgentId id) {
    // The three parts depend on each other: a near goal must still wait for its path, and an agent
    // held by SetStopped does not count as arrived even next to its goal. An agent that was never
    // sent anywhere passes, since its remaining distance is 0.
    return !crowd.PathPending(id) && crowd.RemainingDistance(id) < 0.5f && !crowd.IsStopped(id);
}

class NavCrowdTest : public ::testing::Test {
protected:
    // Build asserts inside a helper, which ends just that helper; a fatal failure during SetUp
    // makes gtest skip the test body, so no test runs on a missing mesh.
    void SetUp() override { navtest::Build(mesh, navtest::GroundWithPillar()); }

    // Updates until the agent arrives or maxSeconds pass; onStep sees every frame.
    bool WalkUntilArrived(NavCrowd& crowd, AgentId id, float maxSeconds, const std::function<void()>& onStep = {}) {
        // The limit is turned into a frame count, about 1200 frames for 20 seconds, so the result
        // does not depend on how fast the machine runs.
        for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
            crowd.Update(kDt);
            // An empty std::function tests false; calling one would throw std::bad_function_call.
            if (onStep) {
                onStep();
            }
            if (Arrived(crowd, id)) {
                return true;
            }
        }
        return false;
    }

    NavMesh mesh;
    // Taken from a second copy of the level description, which matches the built mesh because
    // GroundWithPillar returns the same boxes on each call. It spans -2 to 2 in x and z.
    const NavBox pillar = navtest::GroundWithPillar().obstacles[0];
};

TEST_F(NavCrowdTest, AgentWalksAroundAnObstacleAndArrives) {
    NavCrowd crowd(mesh, 8, 0.6f);
    ASSERT_TRUE(crowd.IsValid()) << crowd.Error();
    // Start and goal lie on opposite sides of the pillar, and the straight line between them
    // crosses it. The small z offsets make the route past the +z side slightly shorter than the
    // other.
    const AgentId a = crowd.AddAgent({-6.0f, 0.0f, 0.3f}, AgentParams{});
    ASSERT_TRUE(crowd.Contains(a));

    const glm::vec3 goal(6.0f, 0.0f, -0.2f);
    ASSERT_TRUE(crowd.SetDestination(a, goal));
    EXPECT_TRUE(crowd.PathPending(a));
    EXPECT_FALSE(Arrived(crowd, a));

    bool checkedPath = false;
    bool enteredPillar = false;
    const bool arrived = WalkUntilArrived(crowd, a, 20.0f, [&] {
        // Latched over all frames, since the agent is long past the pillar when the walk ends.
        // With the 0.1 margin the forbidden square reaches 2.1 from the centre.
        enteredPillar |= navtest::InFootprint(pillar, crowd.Position(a), 0.1f);
        // Runs on the first frame with a computed path, while the agent is still near its start:
        // the way round is then about 13.5 long against 12 straight, which leaves room for the 0.5
        // asked for.
        if (!checkedPath && !crowd.PathPending(a)) {
            // The whole way round the pillar, not the straight line through it.
            EXPECT_GT(crowd.RemainingDistance(a), glm::distance(crowd.Position(a), goal) + 0.5f);
            checkedPath = true;
        }
    });
    ASSERT_TRUE(arrived);
    // Without this the length check inside the callback could be skipped unnoticed.
    EXPECT_TRUE(checkedPath);
    EXPECT_FALSE(enteredPillar);
    EXPECT_LT(glm::distance(crowd.Position(a), goal), 0.5f);
    EXPECT_NEAR(crowd.Position(a).y, 0.0f, 0.05f);
}

TEST_F(NavCrowdTest, NeverMovedAgentCountsAsArrived) {
    NavCrowd crowd(mesh, 4, 0.6f);
    const AgentId a = crowd.AddAgent({5.0f, 0.0f, 5.0f}, AgentParams{});
    // The first pass reads the state before any Update, the second after one, so a frame must not
    // give an idle agent a path or a destination.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_FALSE(crowd.PathPending(a));
        EXPECT_EQ(crowd.RemainingDistance(a), 0.0f);
        EXPECT_FALSE(crowd.IsStopped(a));
        EXPECT_FALSE(crowd.HasDestination(a));
        crowd.Update(kDt);
    }
    EXPECT_NEAR(glm::distance(crowd.Position(a), glm::vec3(5.0f, 0.0f, 5.0f)), 0.0f, 0.05f);
}

TEST_F(NavCrowdTest, NearDestinationIsReachedOnceThePathIsComputed) {
    NavCrowd crowd(mesh, 4, 0.6f);
    const AgentId a = crowd.AddAgent({5.0f, 0.0f, 5.0f}, AgentParams{});
    // The goal is about 0.32 away, already inside the 0.5 arrival range, so the pending path alone
    // keeps the agent from counting as arrived before the Update.
    ASSERT_TRUE(crowd.SetDestination(a, {5.3f, 0.0f, 5.1f}));
    EXPECT_TRUE(crowd.PathPending(a));
    crowd.Update(kDt);
    EXPECT_FALSE(crowd.PathPending(a));
    EXPECT_LT(crowd.RemainingDistance(a), 0.5f);
    EXPECT_TRUE(Arrived(crowd, a));
}

TEST_F(NavCrowdTest, StoppingHaltsAtOnceAndResumingContinues) {
    NavCrowd crowd(mesh, 4, 0.6f);
    const AgentId a = crowd.AddAgent({-8.0f, 0.0f, 6.0f}, AgentParams{});
    const glm::vec3 goal(8.0f, 0.0f, 6.0f);
    ASSERT_TRUE(crowd.SetDestination(a, goal));
    for (int i = 0; i < 60; ++i) {
        crowd.Update(kDt);
    }
    // Makes sure the agent is really moving, or the halt below would prove nothing.
    ASSERT_GT(glm::length(crowd.Velocity(a)), 1.0f);

    crowd.SetStopped(a, true);
    EXPECT_TRUE(crowd.IsStopped(a));
    // Read before the next Update: stopping clears the velocity itself and does not wait for a
    // frame to brake.
    EXPECT_EQ(crowd.Velocity(a), glm::vec3(0.0f));
    const glm::vec3 heldAt = crowd.Position(a);
    for (int i = 0; i < 60; ++i) {
        crowd.Update(kDt);
        ASSERT_LT(glm::distance(crowd.Position(a), heldAt), 1e-4f) << "frame " << i;
    }
    EXPECT_FALSE(Arrived(crowd, a));
    // Stopping keeps the path. Had it been dropped, the distance would read 0, as it does for an
    // agent without a destination.
    EXPECT_GT(crowd.RemainingDistance(a), 5.0f);

    crowd.SetStopped(a, false);
    ASSERT_TRUE(WalkUntilArrived(crowd, a, 20.0f));
    EXPECT_LT(glm::distance(crowd.Position(a), goal), 0.5f);
}

TEST_F(NavCrowdTest, NewDestinationReplacesTheOld) {
    NavCrowd crowd(mesh, 4, 0.6f);
    const AgentId a = crowd.AddAgent({-8.0f, 0.0f, 6.0f}, AgentParams{});
    const glm::vec3 first(8.0f, 0.0f, 6.0f);
    const glm::vec3 second(-6.0f, 0.0f, -7.0f);
    ASSERT_TRUE(crowd.SetDestination(a, first));
    for (int i = 0; i < 30; ++i) {
        crowd.Update(kDt);
    }
    ASSERT_TRUE(crowd.SetDestination(a, second));
    // The first path was already being walked; a new destination puts the agent back to pending
    // until the next Update.
    EXPECT_TRUE(crowd.PathPending(a));
    bool nearFirst = false;
    ASSERT_TRUE(
        WalkUntilArrived(crowd, a, 20.0f, [&] { nearFirst |= glm::distance(crowd.Position(a), first) < 3.0f; }));
    EXPECT_FALSE(nearFirst);
    EXPECT_LT(glm::distance(crowd.Position(a), second), 0.5f);
    EXPECT_LT(glm::distance(crowd.Destination(a), second), 0.05f);

    // A destination far from any walkable surface is refused and the old one kept.
    EXPECT_FALSE(crowd.SetDestination(a, {60.0f, 0.0f, 0.0f}));
    EXPECT_LT(glm::distance(crowd.Destination(a), second), 0.05f);
}

TEST_F(NavCrowdTest, HeadOnAgentsAvoidEachOther) {
    NavCrowd crowd(mesh, 4, 0.6f);
    AgentParams p;
    p.radius = 0.5f;
    const AgentId a = crowd.AddAgent({-8.0f, 0.0f, 6.0f}, p);
    const AgentId b = crowd.AddAgent({8.0f, 0.0f, 6.0f}, p);
    ASSERT_TRUE(crowd.SetDestination(a, {8.0f, 0.0f, 6.0f}));
    ASSERT_TRUE(crowd.SetDestination(b, {-8.0f, 0.0f, 6.0f}));
    // Two agents of radius 0.5 touch when their centres are 1.0 apart.
    const float contact = p.radius + p.radius;
    float closest = 1e9f;
    // Negative means not measured yet. If the agents never come within 1.5 of each other it stays
    // -1 and the last check fails.
    float sidestepBeforeContact = -1.0f;
    bool aArrived = false;
    bool bArrived = false;
    for (int i = 0; i < static_cast<int>(20.0f / kDt) && !(aArrived && bArrived); ++i) {
        crowd.Update(kDt);
        const glm::vec3 pa = crowd.Position(a);
        const glm::vec3 pb = crowd.Position(b);
        closest = std::min(closest, glm::distance(pa, pb));
        // Pushing apart on contact also keeps them apart; avoidance turns them aside before.
        if (sidestepBeforeContact < 0.0f && glm::distance(pa, pb) < contact + 0.5f) {
            sidestepBeforeContact = std::abs(pa.z - pb.z);
        }
        // Latched, so an agent that is nudged off its goal after arriving still counts.
        aArrived |= Arrived(crowd, a);
        bArrived |= Arrived(crowd, b);
    }
    EXPECT_TRUE(aArrived);
    EXPECT_TRUE(bArrived);
    EXPECT_GE(closest, 0.8f * contact);
    EXPECT_GT(sidestepBeforeContact, 0.3f);
}

TEST_F(NavCrowdTest, RemainingDistanceFollowsTheWholePath) {
    // A corridor that doubles back four times: more corners than the crowd looks ahead.
    engine::NavBuildInput in;
    in.walkable.push_back({glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(10.0f, 0.5f, 10.0f)});
    // The walls stand at x = -6, -2, 2 and 6, each 16 long on a ground 20 deep. Even ones leave a
    // gap at z below -6, odd ones at z above 6, so the agent must cross the ground between one
    // wall and the next.
    for (int i = 0; i < 4; ++i) {
        const float x = -6.0f + 4.0f * static_cast<float>(i);
        const float z = i % 2 == 0 ? 2.0f : -2.0f;
        in.obstacles.push_back({glm::vec3(x, 1.0f, z), glm::vec3(0.5f, 1.0f, 8.0f)});
    }
    NavMesh maze;
    navtest::Build(maze, in);
    NavCrowd crowd(maze, 4, 0.6f);
    const AgentId a = crowd.AddAgent({-9.0f, 0.0f, 0.0f}, AgentParams{});
    ASSERT_TRUE(crowd.Contains(a));
    ASSERT_TRUE(crowd.SetDestination(a, {9.0f, 0.0f, 0.0f}));
    crowd.Update(kDt);
    ASSERT_FALSE(crowd.PathPending(a));
    const float planned = crowd.RemainingDistance(a);
    // 18 is the straight line from start to goal, and 8 more is asked for each of the four walls.
    // The real route is near 60, so a length measured over just the first few corners would fall
    // short.
    EXPECT_GT(planned, 18.0f + 4.0f * 8.0f);

    float walked = 0.0f;
    float lastRemaining = planned;
    glm::vec3 last = crowd.Position(a);
    for (int i = 0; i < static_cast<int>(60.0f / kDt) && !Arrived(crowd, a); ++i) {
        crowd.Update(kDt);
        walked += glm::distance(last, crowd.Position(a));
        last = crowd.Position(a);
        // Shrinks as the agent walks (allowing for steering around corners).
        EXPECT_LT(crowd.RemainingDistance(a), lastRemaining + 0.05f);
        lastRemaining = crowd.RemainingDistance(a);
    }
    ASSERT_TRUE(Arrived(crowd, a));
    // The agent may stop up to 0.5 short and cut or widen corners, which the 10 percent, about 6
    // units, covers.
    EXPECT_NEAR(walked, planned, planned * 0.1f);
}

TEST_F(NavCrowdTest, WarpKeepsTheDestination) {
    NavCrowd crowd(mesh, 4, 0.6f);
    const AgentId a = crowd.AddAgent({-8.0f, 0.0f, 6.0f}, AgentParams{});
    ASSERT_TRUE(crowd.SetDestination(a, {8.0f, 0.0f, -6.0f}));
    crowd.Update(kDt);
    // The target is 1 above the ground; the agent is put down on the surface at y = 0.
    ASSERT_TRUE(crowd.Warp(a, {6.0f, 1.0f, -6.0f}));
    EXPECT_NEAR(glm::distance(crowd.Position(a), glm::vec3(6.0f, 0.0f, -6.0f)), 0.0f, 0.05f);
    EXPECT_EQ(crowd.Velocity(a), glm::vec3(0.0f));
    // No new SetDestination: the agent has to find its way over the last 2 units from where it was
    // put, not from its old place.
    ASSERT_TRUE(WalkUntilArrived(crowd, a, 3.0f));
    EXPECT_LT(glm::distance(crowd.Position(a), glm::vec3(8.0f, 0.0f, -6.0f)), 0.5f);
    EXPECT_FALSE(crowd.Warp(a, {40.0f, 0.0f, 0.0f}));
}

TEST_F(NavCrowdTest, BadAgentsAreRefusedAndStaleIdsIgnored) {
    // Room for two, so the refused agents below must not use up a slot, or a and b would no longer
    // both fit.
    NavCrowd crowd(mesh, 2, 0.6f);
    std::string err;
    AgentParams big;
    big.radius = 1.0f;
    struct Case {
        const char* what;
        glm::vec3 at;
        AgentParams params;
    };
    const Case cases[] = {
        {"off the mesh", {50.0f, 0.0f, 0.0f}, AgentParams{}},
        {"inside the pillar, far from its border", {0.0f, 5.0f, 0.0f}, AgentParams{}},
        {"radius above the crowd's", {5.0f, 0.0f, 5.0f}, big},
        {"zero height", {5.0f, 0.0f, 5.0f}, AgentParams{3.5f, 8.0f, 0.4f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Cleared so that a message from the case before cannot pass for this one.
        err.clear();
        EXPECT_FALSE(crowd.AddAgent(c.at, c.params, &err).IsValid()) << c.what;
        EXPECT_NE(err, "") << c.what;
    }

    const AgentId a = crowd.AddAgent({5.0f, 0.0f, 5.0f}, AgentParams{});
    const AgentId b = crowd.AddAgent({-5.0f, 0.0f, 5.0f}, AgentParams{});
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    EXPECT_FALSE(crowd.AddAgent({5.0f, 0.0f, -5.0f}, AgentParams{}, &err).IsValid()) << "full";

    crowd.RemoveAgent(a);
    EXPECT_FALSE(crowd.Contains(a));
    const AgentId c = crowd.AddAgent({5.0f, 0.0f, -5.0f}, AgentParams{});
    ASSERT_TRUE(crowd.Contains(c));
    EXPECT_EQ(c.index, a.index);
    // The slot is reused but the ids differ, which is what lets the crowd tell the old id from the
    // new one.
    EXPECT_NE(c, a);

    // Nothing done through the removed id reaches the agent now in its slot.
    EXPECT_FALSE(crowd.SetDestination(a, {0.0f, 0.0f, 8.0f}));
    crowd.SetStopped(a, true);
    crowd.SetSpeed(a, 0.0f);
    EXPECT_FALSE(crowd.Warp(a, {-5.0f, 0.0f, -5.0f}));
    crowd.RemoveAgent(a);
    EXPECT_TRUE(crowd.Contains(c));
    EXPECT_FALSE(crowd.IsStopped(c));
    EXPECT_EQ(crowd.Speed(c), AgentParams{}.speed);
    EXPECT_FALSE(crowd.HasDestination(c));
    // A stale id reads as the zero vector, not as the position of c, which stands at (5, 0, -5).
    EXPECT_EQ(crowd.Position(a), glm::vec3(0.0f));
    // Still b and c: the second removal through the old id took nobody out.
    EXPECT_EQ(crowd.AgentCount(), 2);

    // A crowd takes what it was made for, also when that is no power of two.
    NavCrowd three(mesh, 3, 0.6f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(three.AddAgent({-5.0f + 5.0f * static_cast<float>(i), 0.0f, -5.0f}, AgentParams{}).IsValid());
    EXPECT_FALSE(three.AddAgent({5.0f, 0.0f, 5.0f}, AgentParams{}, &err).IsValid());
    EXPECT_EQ(err, "crowd is full");
}

TEST_F(NavCrowdTest, ACrowdFillingUpKeepsItsAgentsAsTheyWere) {
    // More agents than a crowd first makes room for: the crowd grows under them.
    constexpr int kAgents = 70;
    NavCrowd crowd(mesh, kAgents, 0.6f);
    std::vector<AgentId> ids;
    for (int i = 0; i < kAgents; ++i) {
        // Rows of 15, 1.2 apart: x runs from -8.5 to 8.3 and the five rows from z = -8.5 to -3.7,
        // clear of the pillar. Agent 69 is in row 4, column 9.
        const glm::vec3 at{-8.5f + 1.2f * static_cast<float>(i % 15), 0.0f, -8.5f + 1.2f * static_cast<float>(i / 15)};
        ids.push_back(crowd.AddAgent(at, AgentParams{}));
        ASSERT_TRUE(ids.back().IsValid()) << i;
        // Every third walks to the far side, every fifth of those stops on the way.
        if (i % 3 == 0) {
            ASSERT_TRUE(crowd.SetDestination(ids.back(), at + glm::vec3(0.0f, 0.0f, 12.0f)));
        }
        if (i % 15 == 0) crowd.SetStopped(ids.back(), true);
        if (i % 4 == 0) crowd.SetSpeed(ids.back(), 2.0f);
        // Frames run between the additions, so agents are already walking, stopped or slowed when
        // the crowd has to grow.
        for (int f = 0; f < 3; ++f) crowd.Update(kDt);
    }
    std::string err;
    EXPECT_FALSE(crowd.AddAgent({8.0f, 0.0f, 8.0f}, AgentParams{}, &err).IsValid());
    EXPECT_EQ(err, "crowd is full");
    EXPECT_EQ(crowd.AgentCount(), kAgents);

    // 20 seconds, enough for an agent slowed to 2 units a second to cover its 12 units several
    // times over.
    for (int f = 0; f < 1200; ++f) crowd.Update(kDt);
    for (int i = 0; i < kAgents; ++i) {
        const AgentId id = ids[static_cast<size_t>(i)];
        SCOPED_TRACE(i);
        ASSERT_TRUE(crowd.Contains(id));
        // Arriving does not clear the destination, so walkers still have one at the end.
        EXPECT_EQ(crowd.HasDestination(id), i % 3 == 0);
        EXPECT_EQ(crowd.IsStopped(id), i % 15 == 0);
        EXPECT_EQ(crowd.Speed(id), i % 4 == 0 ? 2.0f : AgentParams{}.speed);
        const float startZ = -8.5f + 1.2f * static_cast<float>(i / 15);
        if (i % 15 == 0) {
            EXPECT_NEAR(crowd.Position(id).z, startZ, 0.3f) << "stopped agents stay";
        } else if (i % 3 == 0) {
            EXPECT_LT(glm::distance(crowd.Position(id), crowd.Destination(id)), 1.5f) << "walkers arrive";
        }
    }
}

TEST_F(NavCrowdTest, CrowdNeedsABuiltMeshThatStaysPut) {
    NavMesh empty;
    NavCrowd none(empty, 4, 0.6f);
    EXPECT_FALSE(none.IsValid());
    EXPECT_NE(none.Error(), "");
    EXPECT_FALSE(none.AddAgent({0.0f, 0.0f, 0.0f}, AgentParams{}).IsValid());
    none.Update(kDt);

    {
        NavCrowd crowd(mesh, 4, 0.6f);
        // The input is the one that built this mesh, so the refusal comes from the living crowd
        // alone. The crowd is destroyed at the end of this block, after which the same call
        // succeeds.
        EXPECT_NE(mesh.Build(navtest::GroundWithPillar()), "");
        EXPECT_TRUE(mesh.IsBuilt());
    }
    EXPECT_EQ(mesh.Build(navtest::GroundWithPillar()), "");
}

TEST_F(NavCrowdTest, SameInputsGiveTheSameWalk) {
    // Each run makes a new crowd on the same mesh and records 8 agents over 300 frames. Starts and
    // goals are mirrored in z, so the routes cross and steering between agents is part of what
    // must repeat.
    auto run = [this] {
        NavCrowd crowd(mesh, 16, 0.6f);
        std::vector<AgentId> ids;
        for (int i = 0; i < 8; ++i) {
            const float t = static_cast<float>(i);
            ids.push_back(crowd.AddAgent({-8.0f + 0.3f * t, 0.0f, -7.0f + 2.0f * t}, AgentParams{}));
            crowd.SetDestination(ids.back(), {8.0f - 0.2f * t, 0.0f, 7.0f - 2.0f * t});
        }
        std::vector<glm::vec3> trace;
        for (int frame = 0; frame < 300; ++frame) {
            crowd.Update(kDt);
            for (AgentId id : ids) {
                trace.push_back(crowd.Position(id));
            }
        }
        return trace;
    };
    // Compares floats exactly, with no tolerance.
    EXPECT_EQ(run(), run());
}

}  // namespace

TEST(NavCrowdDensity, ADenseCrowdKeepsApart) {
    // 150 agents (0.35 m, bodies touch at 0.7 m) milling about a 6 m circle, each sent to a
    // new point of it when it arrives, as customers roam: 0.75 m² each, about shoulder to
    // shoulder. The crowd is set up as the world's is (max radius 1 m).
    NavMesh open;
    engine::NavBuildInput in;
    in.walkable.push_back({glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(15.0f, 0.5f, 15.0f)});
    navtest::Build(open, in);
    constexpr int kAgents = 150;
    NavCrowd crowd(open, kAgents, 1.0f);
    ASSERT_TRUE(crowd.IsValid()) << crowd.Error();
    // The fixed seed repeats the same throng from run to run with one standard library; the
    // numbers the distribution draws may differ between libraries.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto pointInCircle = [&] {
        // Draws from the square around the unit circle and retries points in its corners, which
        // spreads the points evenly over the disc before scaling to 6 m.
        for (;;) {
            const glm::vec3 p(unit(rng), 0.0f, unit(rng));
            if (glm::length(p) <= 1.0f) return p * 6.0f;
        }
    };
    AgentParams params;
    params.radius = 0.35f;
    std::vector<AgentId> agents;
    for (int i = 0; i < kAgents; ++i) {
        // A grid 13 wide with 1 m spacing, so no bodies touch at the start.
        const glm::vec3 at(-6.0f + static_cast<float>(i % 13), 0.0f, -6.0f + static_cast<float>(i / 13));
        agents.push_back(crowd.AddAgent(at, params));
        ASSERT_TRUE(agents.back().IsValid());
        crowd.SetDestination(agents.back(), pointInCircle());
    }
    std::vector<float> nearest;
    for (int frame = 0; frame < 600; ++frame) {
        crowd.Update(kDt);
        for (AgentId a : agents)
            if (Arrived(crowd, a)) crowd.SetDestination(a, pointInCircle());
        // Samples frames 120, 150 and so on up to 570: 16 samples of 150 agents, 2400 distances.
        if (frame < 120 || frame % 30 != 0) continue;  // from the mill, not the start's grid
        for (AgentId a : agents) {
            float best = 1e9f;
            for (AgentId b : agents) {
                if (a == b) continue;
                const glm::vec3 d = crowd.Position(a) - crowd.Position(b);
                // Measured in the ground plane; height plays no part.
                best = std::min(best, std::sqrt(d.x * d.x + d.z * d.z));
            }
            nearest.push_back(best);
        }
    }
    std::sort(nearest.begin(), nearest.end());
    // Sorted ascending, so entry 24 of 2400 marks the closest 1 percent and entry 120 the closest
    // 5 percent.
    const float p1 = nearest[nearest.size() / 100];
    const float p5 = nearest[nearest.size() / 20];
    const float median = nearest[nearest.size() / 2];
    // Counts the distances below 0.35, where one agent's centre lies inside another's body. An
    // overlapping pair adds two entries per sample, one from each side.
    const auto inside = std::lower_bound(nearest.begin(), nearest.end(), params.radius) - nearest.begin();
    // Bodies may press together a little in the throng. In so tight a throng the crowd now and
    // then lets a pair squeeze through each other (in about four of ten random throngs, a pair
    // for a moment), so the test bounds how often, not whether: a rare pair, never the crowd.
    EXPECT_GT(p5, 0.6f) << "median " << median;
    EXPECT_GT(p1, 0.5f);
    EXPECT_LT(inside, static_cast<std::ptrdiff_t>(nearest.size() / 100)) << "closest " << nearest.front();
}
