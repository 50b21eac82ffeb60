// A crowd of colliders walking, standing, jumping, switched off and on, removed and added
// again under a changing layer matrix, checked at every step against all pairs tested directly.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Overlap.h"
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsShapes.h"

namespace {

using namespace phystest;

constexpr float kArea = 6.0f;  // bodies stay within +-kArea on x and z
// Turns whose matrices are exact, so the reference places boxes exactly as the world does.
const glm::quat kTurns[] = {{1, 0, 0, 0}, {0, 0, 1, 0}};

struct Body {
    ColliderDesc desc;
    ColliderHandle handle;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};  // metres per step; zero for those that stand
    int turn = 0;
    bool enabled = true;
};

// (enter, trigger key, other key), the order the world reports in.
using Event = std::tuple<bool, uint64_t, uint64_t>;

Volume VolumeOf(const Body& b) { return VolumeAt(b.desc, b.position, kTurns[b.turn]); }

ColliderDesc RandomDesc(Rng& rng, uint64_t key) {
    ColliderDesc d;
    switch (rng.Below(3)) {
        case 0:
            d = SphereDesc(rng.Range(0.2f, 0.8f));
            break;
        case 1: {
            const float radius = rng.Range(0.2f, 0.5f);
            d = CapsuleDesc(radius, rng.Range(2.0f * radius, 2.0f));
            break;
        }
        default: {
            const float x = rng.Range(0.3f, 2.5f), y = rng.Range(0.3f, 2.0f);
            d = BoxDesc({x, y, rng.Range(0.3f, 2.5f)});
            break;
        }
    }
    d.isTrigger = rng.Below(3) == 0;
    d.layer = rng.Below(3);
    d.orderKey = key;
    return d;
}

TEST(PhysicsCrowd, EveryStepReportsExactlyWhatAllPairsTestedDirectlyChanged) {
    Rng rng(0x853C49E6748FEA9Bull);
    PhysicsWorld world;
    std::vector<Body> bodies;
    uint64_t nextKey = 1;

    auto add = [&](Body& b) {
        b.handle = world.Add(b.desc);
        b.enabled = true;
        world.SetTransform(b.handle, b.position, kTurns[b.turn], glm::vec3(1));
    };
    auto spawn = [&]() {
        Body b;
        b.desc = RandomDesc(rng, nextKey++);
        b.position = {rng.Range(-kArea, kArea), rng.Range(0.0f, 1.0f), rng.Range(-kArea, kArea)};
        if (rng.Below(5) < 3) {
            b.velocity = {rng.Range(-0.12f, 0.12f), 0, rng.Range(-0.12f, 0.12f)};
        }
        b.turn = rng.Below(2);
        add(b);
        return b;
    };
    for (int i = 0; i < 70; ++i) {
        bodies.push_back(spawn());
    }
    world.SetLayerCollision(1, 2, false);

    std::set<Event> before;  // (true, trigger key, other key) of the pairs touching after a step
    size_t changes = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        auto forget = [&](const Body& b) {
            // Switching off or removing ends a body's pairs without events.
            std::erase_if(before, [&](const Event& e) {
                return std::get<1>(e) == b.desc.orderKey || std::get<2>(e) == b.desc.orderKey;
            });
        };
        for (Body& b : bodies) {
            b.position += b.velocity;
            for (int axis : {0, 2}) {
                if (std::abs(b.position[axis]) > kArea) {
                    b.velocity[axis] = -b.velocity[axis];
                }
            }
            if (b.velocity != glm::vec3(0.0f) && step % 10 == 0) {
                b.turn = 1 - b.turn;
            }
            // Standing owners push their unchanged transform too, as the scene does.
            world.SetTransform(b.handle, b.position, kTurns[b.turn], glm::vec3(1));
        }
        if (step % 7 == 3) {
            Body& b = bodies[static_cast<size_t>(rng.Below(static_cast<int>(bodies.size())))];
            b.position = {rng.Range(-kArea, kArea), rng.Range(0.0f, 1.0f), rng.Range(-kArea, kArea)};
            world.SetTransform(b.handle, b.position, kTurns[b.turn], glm::vec3(1));
        }
        if (step % 5 == 1) {
            Body& b = bodies[static_cast<size_t>(rng.Below(static_cast<int>(bodies.size())))];
            b.enabled = !b.enabled;
            ASSERT_TRUE(world.SetEnabled(b.handle, b.enabled));
            if (!b.enabled) {
                forget(b);
            }
        }
        if (step % 11 == 6) {
            const size_t i = static_cast<size_t>(rng.Below(static_cast<int>(bodies.size())));
            forget(bodies[i]);
            ASSERT_TRUE(world.Remove(bodies[i].handle));
            bodies[i] = spawn();  // reuses the freed slot under a new key
        }
        if (step == 150) {
            world.SetLayerCollision(1, 2, true);
            world.SetLayerCollision(0, 1, false);
        }

        std::set<Event> now;
        for (size_t i = 0; i < bodies.size(); ++i) {
            for (size_t j = i + 1; j < bodies.size(); ++j) {
                const Body& a = bodies[i];
                const Body& b = bodies[j];
                if (!a.enabled || !b.enabled || !(a.desc.isTrigger || b.desc.isTrigger) ||
                    !world.LayersCollide(a.desc.layer, b.desc.layer) || !engine::Overlaps(VolumeOf(a), VolumeOf(b))) {
                    continue;
                }
                if (a.desc.isTrigger) now.insert({true, a.desc.orderKey, b.desc.orderKey});
                if (b.desc.isTrigger) now.insert({true, b.desc.orderKey, a.desc.orderKey});
            }
        }
        std::vector<Event> expected;
        for (const Event& e : before) {
            if (!now.contains(e)) expected.emplace_back(false, std::get<1>(e), std::get<2>(e));
        }
        for (const Event& e : now) {
            if (!before.contains(e)) expected.push_back(e);
        }

        std::vector<TriggerEvent> raw;
        world.Step(raw);
        std::vector<Event> got;
        for (const TriggerEvent& e : raw) {
            got.emplace_back(e.enter, world.OrderKey(e.trigger), world.OrderKey(e.other));
        }
        ASSERT_EQ(got, expected);
        ASSERT_EQ(world.OverlapCount(), static_cast<int>(now.size()));
        changes += got.size();
        before = std::move(now);
    }
    // The crowd must have been busy for the comparison to mean anything.
    EXPECT_GT(changes, 300u);
}

}  // namespace
