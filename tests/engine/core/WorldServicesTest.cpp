/*
 * Checks trigger events, sphere overlap queries and navigation through a real World. The trigger
 * tests share PhysicsScene, where a walker starts outside a box zone and TriggerLog on the zone
 * records who enters and leaves; each moves or changes an object, runs a frame and compares the
 * log. The navigation tests lay out a ground, rebuild the mesh, and then send agents across it
 * frame by frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"

using namespace engine;

namespace {

// Records trigger events on its object as "+Name" / "-Name".
struct TriggerLog : Component {
    std::vector<std::string> events;
    // When empty, every collider is logged; otherwise just those whose object carries this tag.
    std::string wantTag;
    void OnTriggerEnter(Collider& c) override {
        if (wantTag.empty() || c.gameObject()->CompareTag(wantTag)) events.push_back("+" + c.gameObject()->name());
    }
    void OnTriggerExit(Collider& c) override {
        if (wantTag.empty() || c.gameObject()->CompareTag(wantTag)) events.push_back("-" + c.gameObject()->name());
    }
};

struct PhysicsScene {
    World world;
    GameObject* zone;
    TriggerLog* log;
    GameObject* walker;
    PhysicsScene() {
        zone = world.CreateObject("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Centred on the origin, the box reaches from -1 to 1 on each axis, well clear of the
        // walker at x = -5.
        box->size = {2, 2, 2};
        log = zone->AddComponent<TriggerLog>();
        walker = world.CreateObject("Walker");
        walker->transform().SetPosition({-5, 0, 0});
        walker->AddComponent<CapsuleCollider>()->radius = 0.3f;
    }
};

}  // namespace

TEST(Triggers, EnterAndExitAsAColliderWalksThrough) {
    PhysicsScene s;
    std::vector<std::string> seenAt;
    for (float x = -5; x <= 5; x += 0.25f) {
        s.walker->transform().SetPosition({x, 0, 0});
        // Long enough for one physics step, so each position of the walker is tested against the
        // zone.
        s.world.Frame(0.02);
        // Notes x in the frame where the log has grown.
        if (!s.log->events.empty() && seenAt.size() < s.log->events.size()) seenAt.push_back(std::to_string(x));
    }
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker", "-Walker"}));
    ASSERT_EQ(seenAt.size(), 2u);
    EXPECT_NEAR(std::stof(seenAt[0]), -1.25f, 0.01f);  // 1 + 0.3 radius, first step at or past it
    // Contact ends beyond 1 + 0.3 = 1.3, so 1.25 still touches and 1.5 is the first step outside.
    EXPECT_NEAR(std::stof(seenAt[1]), 1.5f, 0.01f);
}

TEST(Triggers, ActivationInsideReportsEnterDeactivationAndDestructionEndSilently) {
    PhysicsScene s;
    s.walker->transform().SetPosition({0, 0, 0});
    s.zone->SetActive(false);
    s.world.Frame(0.02);
    EXPECT_TRUE(s.log->events.empty());
    s.zone->SetActive(true);  // the walker already lies inside
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker"}));
    // Going inactive inside the zone logs no exit, so waking there again shows up as a second
    // enter with nothing between the two.
    s.walker->SetActive(false);
    s.world.Frame(0.02);
    s.walker->SetActive(true);
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker", "+Walker"}));
    s.world.Destroy(s.walker);
    s.world.Advance(0.1);
    EXPECT_EQ(s.log->events.size(), 2u);
}

TEST(Triggers, LayersAndTagsFilter) {
    PhysicsScene s;
    // Turns off contact between layers 0 and 3.
    s.world.Service<PhysicsService>().SetLayerCollision(0, 3, false);
    GameObject* ghost = s.world.CreateObject("Ghost");
    ghost->SetLayer(3);
    ghost->AddComponent<SphereCollider>();
    GameObject* npc = s.world.CreateObject("Npc");
    npc->SetTag("Customer");
    npc->AddComponent<SphereCollider>();
    s.log->wantTag = "Customer";
    // The walker now overlaps the zone as well, but it lacks the wanted tag, so it leaves no
    // entry.
    s.walker->transform().SetPosition({0, 0, 0});
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Npc"}));
}

TEST(Triggers, OverlapSphereFillsAtMostTheBuffer) {
    World w;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = w.CreateObject("Tree" + std::to_string(i));
        // Lays the trees on a grid with x from 0 to 3 and z from 0 to 2. The farthest is about 1.8
        // from the query's centre, so all 12 lie within its radius of 4.
        o->transform().SetPosition({static_cast<float>(i % 4), 0, static_cast<float>(i / 4)});
        o->AddComponent<SphereCollider>()->radius = 0.2f;
    }
    w.CreateObject("Far")->AddComponent<SphereCollider>()->transform().SetPosition({50, 0, 0});
    Collider* buffer[10] = {};
    // The mask has every bit set, so no layer is left out. Twelve trees match but the array holds
    // 10, and the result counts the entries filled, here in the order the trees were made.
    const int n = w.Service<PhysicsService>().OverlapSphere({1.5f, 0, 1}, 4.0f, ~0u, buffer);
    ASSERT_EQ(n, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buffer[i]->gameObject()->name(), "Tree" + std::to_string(i));
}

TEST(Navigation, AgentWalksAroundAnObstacleAndArrives) {
    World w;
    GameObject* ground = w.CreateObject("Ground");
    // The slab is 1 high, so lowering its centre by half puts the walking surface at y = 0.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<NavSurface>()->size = {30, 1, 30};
    GameObject* wall = w.CreateObject("Wall");
    wall->transform().SetPosition({0, 1, 0});
    // Covers x from -0.5 to 0.5 and z from -6 to 6, which blocks the straight line from -6 to 6
    // along x.
    wall->AddComponent<NavObstacle>()->size = {1, 2, 12};
    // Rebuild returns an error text, empty on success. It runs after the surface and the obstacle
    // are placed, so that the mesh takes in both.
    ASSERT_EQ(w.Service<NavService>().Rebuild(), "");

    GameObject* walker = w.CreateObject("Walker");
    walker->transform().SetPosition({-6, 0, 0});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    // Never sent anywhere: no pending path, nothing left to walk, not stopped.
    EXPECT_FALSE(agent->pathPending());
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    EXPECT_FALSE(agent->isStopped());

    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    float maxAbsZ = 0;
    bool arrived = false;
    // Gives up after 30 s at 60 frames a second, so an agent that gets stuck fails the test
    // instead of hanging it.
    for (int frame = 0; frame < 60 * 30 && !arrived; ++frame) {
        w.Frame(World::kHeadlessFrame);
        const glm::vec3 p = walker->transform().position();
        // Looks at z just while the agent passes the wall's strip of x; a wide swing elsewhere
        // would not prove that it went round.
        if (std::abs(p.x) < 0.9f) maxAbsZ = std::max(maxAbsZ, std::abs(p.z));
        // An agent with nowhere to go reports a distance of 0, so a short distance counts as
        // arrival once no path is pending.
        arrived = !agent->pathPending() && agent->remainingDistance() < 0.5f;
    }
    EXPECT_TRUE(arrived);
    EXPECT_GT(maxAbsZ, 6.0f);  // went round the end of the wall
    EXPECT_NEAR(walker->transform().position().x, 6.0f, 0.6f);
    // It faces the way it walked (roughly +x, give or take the last turn).
    EXPECT_GT(walker->transform().forward().x, -0.2f);

    glm::vec3 hit;
    // The point hangs 2 above the ground, within the search radius of 3, and is brought onto the
    // mesh near the same x.
    EXPECT_TRUE(w.Service<NavService>().SamplePosition({3, 2, 3}, 3.0f, &hit));
    EXPECT_NEAR(hit.x, 3.0f, 0.2f);
    const glm::vec3 clamped = w.Service<NavService>().MoveAlongSurface({-3, 0, 0}, {3, 0, 0});
    EXPECT_LT(clamped.x, -0.5f);  // the wall stops the player
}

TEST(Navigation, ALargeCrowdStepsLessOftenYetWalksSmoothlyAndArrives) {
    World w;
    GameObject* ground = w.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<NavSurface>()->size = {40, 1, 40};
    NavService& nav = w.Service<NavService>();
    // With this limit, 4 agents step every frame, 5 and 12 every second frame, and 13 every third.
    nav.fullRateAgents = 4;
    EXPECT_EQ(nav.FramesPerStep(4), 1);
    EXPECT_EQ(nav.FramesPerStep(5), 2);
    EXPECT_EQ(nav.FramesPerStep(12), 2);
    EXPECT_EQ(nav.FramesPerStep(13), 3);
    ASSERT_EQ(nav.Rebuild(), "");

    // 13 walkers abreast, each sent 12 m ahead: the crowd steps every third frame.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 13; ++i) {
        GameObject* o = w.CreateObject("Walker" + std::to_string(i));
        o->transform().SetPosition({-12.0f + 2.0f * static_cast<float>(i), 0, -8});
        agents.push_back(o->AddComponent<NavMeshAgent>());
    }
    w.Frame(World::kHeadlessFrame);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination(a->transform().position() + glm::vec3(0, 0, 12)));
    std::vector<glm::vec3> last;
    for (NavMeshAgent* a : agents) last.push_back(a->transform().position());
    int arrived = 0;
    float biggestStep = 0;
    int stillFrames = 0;  // frames in which a walker that is under way did not move
    for (int frame = 0; frame < 60 * 8 && arrived < 13; ++frame) {
        w.Frame(World::kHeadlessFrame);
        // Counted afresh each frame, so the loop ends when all 13 are there at the same time.
        arrived = 0;
        for (size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = agents[i]->transform().position();
            const float step = glm::distance(p, last[i]);
            biggestStep = std::max(biggestStep, step);
            // Leaves out the start and the last metre, where a walker may rightly be slow or at
            // rest.
            const bool underWay = frame > 30 && agents[i]->remainingDistance() > 1.0f;
            // With a step every third frame, a walker moved just by those steps would stand still
            // in between and be counted here.
            if (underWay && step < 1e-4f) ++stillFrames;
            last[i] = p;
            arrived += !agents[i]->pathPending() && agents[i]->remainingDistance() < 0.5f;
        }
    }
    EXPECT_EQ(arrived, 13);
    EXPECT_EQ(stillFrames, 0);
    // Never a jump: at most a little over a frame's walk at 3.5 m/s.
    EXPECT_LT(biggestStep, 3.5f * static_cast<float>(World::kHeadlessFrame) * 1.5f);
}

TEST(Triggers, AColliderFollowsWhatMovesItAndFieldsSetByCode) {
    PhysicsScene s;
    // The walker rides on a cart: only the cart's transform is ever set.
    GameObject* cart = s.world.CreateObject("Cart");
    cart->transform().SetPosition({-5, 0, 0});
    s.walker->SetParent(cart, false);
    // Puts the walker exactly on the cart, so the cart's position is also the walker's.
    s.walker->transform().SetLocalPosition({0, 0, 0});
    s.world.Frame(0.02);
    cart->transform().SetPosition({0, 0, 0});
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker"}));
    cart->transform().SetPosition({-5, 0, 0});
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker", "-Walker"}));
    // Standing still, out of reach, until code grows the capsule over the zone.
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events.size(), 2u);
    auto* capsule = s.walker->GetComponent<CapsuleCollider>();
    // From x = -5 the capsule now reaches to -0.5, past the zone's edge at -1. No transform
    // changes, so the enter must come from the new field values.
    capsule->radius = 4.5f;
    capsule->height = 9.0f;
    s.world.Frame(0.02);
    EXPECT_EQ(s.log->events, (std::vector<std::string>{"+Walker", "-Walker", "+Walker"}));
}
