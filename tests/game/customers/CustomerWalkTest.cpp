#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Math.h"

#include "CustomerRig.h"

using namespace customertest;

namespace {

// A bare walker (agent, animator, walk) on 40 x 40 m of ground, roaming centre at the origin.
struct WalkRig {
    engine::World world;
    Vector3Value* centre;
    engine::GameObject* walker = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    CustomerWalk* walk = nullptr;

    explicit WalkRig(float minWait = 1.5f, float maxWait = 1.5f, glm::vec3 start = {0, 0, 0})
        : centre(world.assets().Create<Vector3Value>("RoamingCentre")) {
        farm::RegisterGameTypes();
        testutil::AddWalkableGround(world, 40);

        walker = world.CreateObjectQuiet("Walker");
        walker->transform().SetPosition(start);
        agent = walker->AddComponent<engine::NavMeshAgent>();
        agent->speed = 4;
        agent->angularSpeed = 90;
        animator = walker->AddComponent<engine::Animator>();
        walk = walker->AddComponent<CustomerWalk>();
        walk->animator = animator;
        walk->roamingWorldCenter = centre;
        walk->roamingRadius = 4;
        walk->minWaitTimeBetweenRandomWalks = minWait;
        walk->maxWaitTimeBetweenRandomWalks = maxWait;
        walk->normalWalkSpeed = 3;
        walk->reducedWalkSpeed = 1.25f;
        world.Wake(walker);
    }

    bool Moving() const { return animator->GetBool(CustomerWalk::IsMoving); }
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds) {
        const double end = world.time() + maxSeconds;
        while (!pred()) {
            if (world.time() >= end) return false;
            world.Frame(kFrame);
        }
        return true;
    }
    bool Arrive(double maxSeconds = 10) {
        return RunUntil([&] { return agent->isStopped(); }, maxSeconds);
    }
};

}  // namespace

TEST(CustomerWalk, WalksToTheLatestDestinationAndHandlesTheArrivalOnce) {
    WalkRig r;
    r.world.Advance(0.1);  // the never-sent walker has "arrived" where it stands
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_FALSE(r.Moving());

    r.walk->GoToPos({6, 0, 0});
    EXPECT_TRUE(r.Moving());
    EXPECT_FALSE(r.agent->isStopped());
    r.world.Advance(0.2);
    r.walk->GoToPos({0, 0, 6});  // replaces the first one before arrival
    ASSERT_TRUE(r.Arrive());
    EXPECT_FALSE(r.Moving());
    ExpectNear(r.walker->transform().position(), {0, 0, 6}, 0.5f);
    // Arrival stops the agent for good: no further arrivals, no pending roaming.
    const glm::vec3 there = r.walker->transform().position();
    r.world.Advance(2);
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_EQ(r.world.routines().DelayedCount(), 0u);
    ExpectNear(r.walker->transform().position(), there, 1e-3f);
}

TEST(CustomerWalk, ADestinationUnderHalfAMetreAwayIsReachedAtOnce) {
    WalkRig r;
    r.world.Advance(0.1);
    r.walk->GoToPos(r.walker->transform().position() + glm::vec3(0.3f, 0, 0));
    EXPECT_TRUE(r.Moving());
    EXPECT_TRUE(r.RunUntil([&] { return !r.Moving(); }, 3 * kFrame));
}

TEST(CustomerWalk, RoamsAfterTheExactPauseAroundTheCentreOfThatMoment) {
    WalkRig r(1.5f, 1.5f);
    r.walk->SetShouldWanderAround(true);
    r.world.Frame(kFrame);  // first frame: arrived where it stands, pause drawn
    ASSERT_TRUE(r.agent->isStopped());
    const double arrived = r.world.time();
    // The centre is read when the point is drawn, not when the pause starts.
    r.centre->SetMyValue({10, 0, 10});
    ASSERT_TRUE(r.RunUntil([&] { return r.Moving(); }, 3));
    EXPECT_NEAR(r.world.time() - arrived, 1.5, 1.5 * kFrame);
    const glm::vec3 goal = r.agent->destination();
    EXPECT_LE(glm::distance(glm::vec3(goal.x, 0, goal.z), glm::vec3(10, 0, 10)), 2 * 4.0f + 0.1f);
    glm::vec3 onMesh;
    EXPECT_TRUE(r.world.Service<engine::NavService>().SamplePosition(goal, 0.1f, &onMesh));

    // And again after the next arrival, for as long as roaming stays on.
    ASSERT_TRUE(r.Arrive());
    EXPECT_TRUE(r.RunUntil([&] { return r.Moving(); }, 1.5 + 2 * kFrame));
}

TEST(CustomerWalk, SentSomewhereDuringThePauseItStaysThereOnceRoamingIsOff) {
    WalkRig r(1.0f, 1.0f);
    r.walk->SetShouldWanderAround(true);
    r.world.Frame(kFrame);
    ASSERT_EQ(r.world.routines().DelayedCount(), 1u);
    r.walk->SetShouldWanderAround(false);
    r.walk->GoToPos({-5, 0, 3});
    ASSERT_TRUE(r.Arrive());
    r.world.Advance(2);  // the pending pause ends meanwhile
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_FALSE(r.Moving());
    ExpectNear(r.walker->transform().position(), {-5, 0, 3}, 0.5f);
    EXPECT_EQ(r.world.routines().DelayedCount(), 0u);
}

TEST(CustomerWalk, APendingRoamingCallOfADestroyedCharacterDoesNothing) {
    WalkRig r(0.5f, 0.5f);
    r.walk->SetShouldWanderAround(true);
    r.world.Frame(kFrame);
    ASSERT_EQ(r.world.routines().DelayedCount(), 1u);
    r.world.Destroy(r.walker);
    r.world.Frame(kFrame);
    ASSERT_EQ(r.world.FindByPath("Walker"), nullptr);
    r.world.Advance(1);  // the call comes due after its character is gone
    EXPECT_EQ(r.world.routines().DelayedCount(), 0u);
    EXPECT_TRUE(engine::Log::Get().Entries().empty());
}

TEST(CustomerWalk, ADrawOffTheGroundIsRetriedLaterInsteadOfWalkingThere) {
    WalkRig r(0.5f, 0.5f);
    r.centre->SetMyValue({200, 0, 200});  // nothing walkable within the radius
    r.walk->SetShouldWanderAround(true);
    const glm::vec3 start = r.walker->transform().position();
    r.world.Advance(2);  // several tries, each finding nothing
    EXPECT_TRUE(r.agent->isStopped());
    EXPECT_FALSE(r.Moving());
    ExpectNear(r.walker->transform().position(), start, 1e-3f);
    EXPECT_EQ(r.world.routines().DelayedCount(), 1u);  // still trying, one try at a time

    r.centre->SetMyValue({5, 0, 5});
    ASSERT_TRUE(r.RunUntil([&] { return r.Moving(); }, 0.5 + 2 * kFrame));
    EXPECT_LE(glm::distance(r.agent->destination(), glm::vec3(5, 0, 5)), 2 * 4.0f + 0.1f);
}

TEST(CustomerWalk, ACrowdedStoreWidensTheRoamingCircleToGiveEachWalkerItsFloor) {
    // The radius the draws may reach, by walkers in the store: 4 m seats 16 walkers at 3 m²
    // each; 60 walkers get sqrt(60 * 3 / pi) = 7.57 m; without an area it never widens.
    struct Case {
        int others;
        float area;
        float radius;
    };
    for (const Case c : {Case{0, 3, 4}, Case{15, 3, 4}, Case{59, 3, 7.57f}, Case{59, 0, 4}}) {
        SCOPED_TRACE(c.others);
        SCOPED_TRACE(c.area);
        WalkRig r(0.1f, 0.1f);
        r.walk->roamingAreaPerWalker = c.area;
        for (int i = 0; i < c.others; ++i) {
            engine::GameObject* o = r.world.CreateObjectQuiet("Other" + std::to_string(i));
            o->transform().SetPosition({-19.0f + static_cast<float>(i % 10) * 0.9f, 0, 19.0f - (i / 10) * 0.9f});
            o->AddComponent<engine::NavMeshAgent>();
            r.world.Wake(o);
        }
        r.world.Frame(kFrame);
        EXPECT_NEAR(r.walk->RoamingRadiusNow(), c.radius, 0.01f);
        r.walk->SetShouldWanderAround(true);
        float farthest = 0;
        for (int walk = 0; walk < 40; ++walk) {
            r.walk->GoToRandomDestination();
            const glm::vec3 goal = r.agent->destination();
            farthest = std::max(farthest, glm::length(glm::vec2(goal.x, goal.z)));
        }
        EXPECT_LE(farthest, c.radius + 0.1f);
        EXPECT_GT(farthest, c.radius * 0.6f);  // 40 draws reach well out into the circle
    }
}

TEST(CustomerWalk, TurnsToTheTargetsRotationAfterArrivingAtTheAgentsPace) {
    // Target yaw -> facing after the turn: the inverse of the target's yaw.
    struct Case {
        float targetYaw;
        float facing;
    };
    for (const Case c : {Case{90, 270}, Case{0, 0}, Case{180, 180}, Case{30, 330}}) {
        SCOPED_TRACE(c.targetYaw);
        WalkRig r;
        engine::GameObject* target = r.world.CreateObject("Target");
        target->transform().SetPosition({3, 0, 3});
        target->transform().SetEulerAngles({0, c.targetYaw, 0});
        r.world.Advance(0.1);
        r.walk->GoToPos({0, 0, 4});  // arrives facing about +z (yaw 0)
        r.walk->SetTargetToRotateTowardsEnd(&target->transform());
        ASSERT_TRUE(r.Arrive());
        ASSERT_TRUE(r.RunUntil([&] { return r.walk->targetToRotateTo() == nullptr; }, 5));
        const float yaw = Yaw(r.walker->transform());
        EXPECT_NEAR(std::min(std::abs(yaw - c.facing), 360 - std::abs(yaw - c.facing)), 0.0f, 0.5f);
        // Moving the target afterwards changes nothing.
        target->transform().SetEulerAngles({0, c.targetYaw + 45, 0});
        r.world.Advance(0.5);
        EXPECT_NEAR(Yaw(r.walker->transform()), yaw, 1e-3f);
    }
}

TEST(CustomerWalk, ATurnTakesAsLongAsTheAngularSpeedSays) {
    WalkRig r;  // 90 degrees per second
    engine::GameObject* target = r.world.CreateObject("Target");
    target->transform().SetEulerAngles({0, 180, 0});
    r.world.Advance(0.1);
    r.walker->transform().SetEulerAngles({0, 0, 0});
    r.walk->SetTargetToRotateTowardsEnd(&target->transform());
    r.world.Advance(0.5);
    // Set while standing: nothing happens until the next arrival.
    EXPECT_NEAR(Yaw(r.walker->transform()), 0.0f, 1e-3f);
    ASSERT_EQ(r.walk->targetToRotateTo(), &target->transform());

    r.walk->GoToPos(r.walker->transform().position() + glm::vec3(0, 0, 0.2f));
    ASSERT_TRUE(r.Arrive(1));
    const double turnStart = r.world.time();
    ASSERT_TRUE(r.RunUntil([&] { return r.walk->targetToRotateTo() == nullptr; }, 5));
    EXPECT_NEAR(r.world.time() - turnStart, 2.0, 0.1);  // 180 degrees at 90 per second
    EXPECT_NEAR(Yaw(r.walker->transform()), 180.0f, 0.5f);
    // The target is used for one arrival only.
    r.walker->transform().SetEulerAngles({0, 0, 0});
    r.walk->GoToPos(r.walker->transform().position() + glm::vec3(0, 0, 0.2f));
    ASSERT_TRUE(r.Arrive(1));
    r.world.Advance(1);
    EXPECT_NEAR(Yaw(r.walker->transform()), 0.0f, 1e-3f);
}

TEST(CustomerWalk, SwitchesBetweenItsTwoSpeeds) {
    WalkRig r;
    EXPECT_FLOAT_EQ(r.agent->speed, 4.0f);  // the agent's own until asked
    r.walk->SetToReducedSpeed();
    EXPECT_FLOAT_EQ(r.agent->speed, 1.25f);
    r.walk->SetToNormalSpeed();
    EXPECT_FLOAT_EQ(r.agent->speed, 3.0f);
}
