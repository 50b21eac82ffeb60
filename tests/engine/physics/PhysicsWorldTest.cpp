// Trigger enter/exit, filtering, shape accuracy, handles and overlap queries of PhysicsWorld.
#include "engine/physics/PhysicsWorld.h"

#include "PhysicsShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace phystest;

using Events = std::vector<std::string>;

// Takes degrees and converts them, since glm::angleAxis works in radians. The axis has to be of
// unit length, because glm does not normalise it; the callers here pass unit axes.
glm::quat AxisAngle(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
glm::quat Yaw(float degrees) { return AxisAngle(degrees, {0, 1, 0}); }

// A world whose events read as "+trigger/other" or "-trigger/other" in orderKeys.
struct World {
    // Left open to the tests, which call it directly for what the helpers below do not cover: the
    // layer matrix, switching on and off, scaled transforms and queries.
    PhysicsWorld physics;

    // The arguments overwrite orderKey, isTrigger and layer in the copied description, so setting
    // those fields beforehand has no effect; the other fields, such as enabled, pass through. The
    // key must be unused in this world, because physics.Add throws on a repeated one.
    ColliderHandle Add(ColliderDesc d, uint64_t key, bool trigger, glm::vec3 pos = glm::vec3(0.0f), int layer = 0) {
        d.orderKey = key;
        d.isTrigger = trigger;
        d.layer = layer;
        ColliderHandle h = physics.Add(d);
        Move(h, pos);
        return h;
    }

    // Sets the whole transform, so a rotation or scale given earlier is reset to identity and one.
    // A handle that is no longer valid makes the calling test fail here.
    void Move(ColliderHandle h, glm::vec3 pos) {
        EXPECT_TRUE(physics.SetTransform(h, pos, glm::quat(1, 0, 0, 0), glm::vec3(1)));
    }

    // Runs one physics step and keeps the events in the order they were reported, so comparing the
    // result also checks ordering. The keys are looked up after the step, when the handles in the
    // events must still be valid.
    Events Step() {
        std::vector<TriggerEvent> raw;
        physics.Step(raw);
        Events out;
        for (const TriggerEvent& e : raw) {
            std::string text(e.enter ? "+" : "-");
            text += std::to_string(physics.OrderKey(e.trigger));
            text += '/';
            text += std::to_string(physics.OrderKey(e.other));
            out.push_back(std::move(text));
        }
        return out;
    }
};

TEST(PhysicsTriggers, ColliderWalkingThroughEntersOnceAndExitsOnce) {
    // Each walker reaches 0.5 either side of its centre along x; sphere/box pairs take a
    // different narrow-phase path than the others.
    const std::pair<const char*, ColliderDesc> walkers[] = {
        {"sphere", SphereDesc(0.5f)},
        {"capsule", CapsuleDesc(0.5f, 2.0f, 1)},
        {"box", BoxDesc({1, 1, 1})},
    };
    // Each shape gets a world of its own, so keys 1 and 10 can be used again and no pair carries
    // over from the previous walker.
    for (const auto& [name, desc] : walkers) {
        SCOPED_TRACE(name);
        World w;
        w.Add(BoxDesc({2, 2, 2}), 1, true);
        ColliderHandle walker = w.Add(desc, 10, false, {-3, 0, 0});

        // Overlap holds while |x| < 1.5: the walker is inside from step 5 to step 12.
        for (int i = 0; i < 18; ++i) {
            // The positions around the two boundaries are -1.6 at i = 4, -1.25 at i = 5, 1.2 at i
            // = 12 and 1.55 at i = 13. None comes closer than 0.05 to 1.5, so rounding cannot
            // shift the expected step.
            const float x = -3.0f + 0.35f * static_cast<float>(i);
            w.Move(walker, {x, 0, 0});
            SCOPED_TRACE("x = " + std::to_string(x));
            const Events events = w.Step();
            if (i == 5) {
                EXPECT_EQ(events, Events{"+1/10"});
            } else if (i == 13) {
                EXPECT_EQ(events, Events{"-1/10"});
            } else {
                // The streamed message is evaluated only when the expectation fails, so front() is
                // never called on an empty vector.
                EXPECT_TRUE(events.empty()) << events.front();
            }
            EXPECT_EQ(w.physics.OverlapCount(), i >= 5 && i < 13 ? 1 : 0);
        }
    }
}

TEST(PhysicsTriggers, SlidingOffByLessThanBulletsContactThresholdExits) {
    // Sliding along a face in 6.25 cm steps, the last step leaves a 1.25 cm gap: contacts
    // Bullet gathered on the way must not keep the pair alive.
    struct Case {
        const char* name;
        ColliderDesc desc;
        glm::vec3 start;
        glm::vec3 step;
    };
    // The moving centre ends at -2.5 + 61 * 0.0625 = 1.3125 and each shape reaches 0.3 back
    // towards the trigger, to 1.0125, just past the face at 1. One step earlier the centre is at
    // 1.25 and the reach ends at 0.95, still inside. Start and step along the path are exact in
    // binary, so rounding does not blur the last step.
    const Case cases[] = {
        {"box over the top face", BoxDesc({0.6f, 0.6f, 0.6f}), {-2.5f, 1.2f, 0}, {0.0625f, 0, 0}},
        {"lying capsule up the side", CapsuleDesc(0.3f, 1.0f, 0), {1.2f, -2.5f, 0.1f}, {0, 0.0625f, 0}},
        {"sphere across", SphereDesc(0.3f), {-2.5f, 0.5f, 0}, {0.0625f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.Add(BoxDesc({2, 2, 2}), 1, true);
        ColliderHandle h = w.Add(c.desc, 10, false, c.start);
        Events all;
        for (int i = 0; i <= 61; ++i) {
            w.Move(h, c.start + static_cast<float>(i) * c.step);
            const Events events = w.Step();
            all.insert(all.end(), events.begin(), events.end());
            if (i == 61) {
                EXPECT_EQ(events, Events{"-1/10"});
            }
        }
        // The whole slide must give one enter and one exit. A pair that flickered along the way
        // would add events here even if the last step looked right.
        EXPECT_EQ(all, (Events{"+1/10", "-1/10"}));
    }
}

TEST(PhysicsTriggers, TeleportingOutAndBackExitsAndEnters) {
    World w;
    w.Add(BoxDesc({2, 2, 2}), 1, true);
    ColliderHandle ball = w.Add(SphereDesc(0.5f), 10, false);
    ASSERT_EQ(w.Step(), Events{"+1/10"});
    // The ball jumps 40 units within one step, far past the trigger, so the exit has to come from
    // comparing overlaps between steps and not from any gradual separation.
    w.Move(ball, {40, 0, 0});
    EXPECT_EQ(w.Step(), Events{"-1/10"});
    EXPECT_TRUE(w.Step().empty());
    w.Move(ball, {0.2f, 0, 0});
    EXPECT_EQ(w.Step(), Events{"+1/10"});
    EXPECT_EQ(w.physics.OverlapCount(), 1);
}

TEST(PhysicsTriggers, LayerMatrixFiltersPairsAndChangesTakeEffectAtNextStep) {
    World w;
    w.Add(BoxDesc({2, 2, 2}), 1, true, {}, 1);
    w.Add(SphereDesc(0.5f), 10, false, {}, 2);
    w.Add(SphereDesc(0.5f), 11, false, {}, 3);

    // The matrix is symmetric: the pair is set here as (1, 2), read back as (2, 1) and later
    // allowed again as (2, 1).
    w.physics.SetLayerCollision(1, 2, false);
    EXPECT_FALSE(w.physics.LayersCollide(2, 1));
    EXPECT_TRUE(w.physics.LayersCollide(1, 3));
    EXPECT_EQ(w.Step(), Events{"+1/11"});
    EXPECT_TRUE(w.Step().empty());

    // Nothing moved: the matrix alone ends one pair and begins the other.
    w.physics.SetLayerCollision(2, 1, true);
    w.physics.SetLayerCollision(1, 3, false);
    // The exit comes first although its other key, 11, is larger than the 10 of the enter: exits
    // precede enters whatever their keys.
    EXPECT_EQ(w.Step(), (Events{"-1/11", "+1/10"}));
    EXPECT_TRUE(w.Step().empty());
}

TEST(PhysicsTriggers, TriggerEnabledWhileColliderInsideReportsEnter) {
    World w;
    ColliderDesc zone = BoxDesc({2, 2, 2});
    // Set in the description, so the trigger starts switched off without any call to SetEnabled.
    // The helper's Add leaves this field alone.
    zone.enabled = false;
    ColliderHandle trigger = w.Add(zone, 1, true);
    w.Add(SphereDesc(0.3f), 10, false);
    EXPECT_FALSE(w.physics.IsEnabled(trigger));
    EXPECT_TRUE(w.Step().empty());

    w.physics.SetEnabled(trigger, true);
    EXPECT_EQ(w.Step(), Events{"+1/10"});
    EXPECT_TRUE(w.Step().empty());
}

TEST(PhysicsTriggers, DisableAndRemoveEndPairsSilentlyFromEitherSide) {
    for (bool toggleTrigger : {true, false}) {
        SCOPED_TRACE(toggleTrigger ? "toggling the trigger" : "toggling the other collider");
        World w;
        ColliderHandle trigger = w.Add(BoxDesc({2, 2, 2}), 1, true);
        ColliderHandle ball = w.Add(SphereDesc(0.3f), 10, false);
        // The same script runs on whichever side is toggled, because a pair has to end the same
        // way whether its trigger or its other collider goes away.
        ColliderHandle toggled = toggleTrigger ? trigger : ball;
        ASSERT_EQ(w.Step(), Events{"+1/10"});

        EXPECT_TRUE(w.physics.SetEnabled(toggled, false));
        EXPECT_TRUE(w.Step().empty());
        // The pair is gone from the count even though no exit was reported. Code that counts
        // enters and exits must therefore do its own tidying up when it disables or removes a
        // collider.
        EXPECT_EQ(w.physics.OverlapCount(), 0);
        // Leaving and coming back while disabled is not seen either.
        w.Move(ball, {5, 0, 0});
        EXPECT_TRUE(w.Step().empty());
        w.Move(ball, {0, 0, 0});
        EXPECT_TRUE(w.Step().empty());

        EXPECT_TRUE(w.physics.SetEnabled(toggled, true));
        EXPECT_EQ(w.Step(), Events{"+1/10"});

        // Off and on between steps still ended the pair, so it begins again.
        w.physics.SetEnabled(toggled, false);
        w.physics.SetEnabled(toggled, true);
        // Only the enter appears, with no "-1/10" before it: the switch-off dropped the pair at
        // once, and the step then found the overlap as new.
        EXPECT_EQ(w.Step(), Events{"+1/10"});

        EXPECT_TRUE(w.physics.Remove(toggled));
        EXPECT_TRUE(w.Step().empty());
        // Only in this round is the ball the removed collider, so only here must its handle be
        // refused. In the other round the trigger was removed and the ball is still valid.
        if (!toggleTrigger) {
            EXPECT_FALSE(w.physics.SetTransform(ball, {5, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1)));
        }
        EXPECT_TRUE(w.Step().empty());
        EXPECT_EQ(w.physics.OverlapCount(), 0);
    }
}

TEST(PhysicsTriggers, SolidPairsAreSilentAndTriggerPairsReportBothWays) {
    World w;
    w.Add(SphereDesc(1.0f), 20, false, {10, 0, 0});
    w.Add(BoxDesc({2, 2, 2}), 21, false, {10.5f, 0, 0});
    EXPECT_TRUE(w.Step().empty());
    EXPECT_EQ(w.physics.OverlapCount(), 0);

    ColliderHandle a = w.Add(BoxDesc({2, 2, 2}), 2, true);
    w.Add(SphereDesc(1.0f), 1, true, {1.5f, 0, 0});
    // When both sides are triggers, each one reports the other. The events are sorted by trigger
    // key, so the sphere added last, with key 1, comes first.
    EXPECT_EQ(w.Step(), (Events{"+1/2", "+2/1"}));
    // The count is of (trigger, other) pairs, so two triggers touching each other count twice. The
    // overlapping solids at x = 10 add nothing.
    EXPECT_EQ(w.physics.OverlapCount(), 2);
    w.Move(a, {-5, 0, 0});
    EXPECT_EQ(w.Step(), (Events{"-1/2", "-2/1"}));
}

TEST(PhysicsTriggers, ScaleChangesRebuildTheShape) {
    World w;
    ColliderHandle zone = w.Add(BoxDesc({1, 1, 1}), 1, true);
    w.Add(SphereDesc(0.1f), 10, false, {1.5f, 0, 0});
    EXPECT_TRUE(w.Step().empty());

    std::array<ColliderHandle, 2> hits{};
    // Called directly because Move would force the scale to one. The box now reaches 0.5 * 3 = 1.5
    // in x, past the ball's near side at 1.4. The query sphere below reaches in to 1.45, so it
    // finds both the zone and the ball.
    w.physics.SetTransform(zone, {}, glm::quat(1, 0, 0, 0), {3, 1, 1});
    // Queries see a transform before any step does.
    EXPECT_EQ(w.physics.OverlapSphere({1.55f, 0, 0}, 0.1f, ~0u, hits), 2);
    EXPECT_EQ(w.Step(), Events{"+1/10"});
    w.physics.SetTransform(zone, {}, glm::quat(1, 0, 0, 0), {1, 1, 1});
    EXPECT_EQ(w.Step(), Events{"-1/10"});
}

// Transform of an owning object.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

Pose At(float x, float y, float z) { return {{x, y, z}, {1, 0, 0, 0}, {1, 1, 1}}; }

// A trigger and a solid probe placed a few centimetres inside or outside the trigger's surface.
struct ShapeCase {
    const char* name;
    ColliderDesc trigger;
    Pose triggerPose;
    ColliderDesc probe;
    Pose probePose;
    bool overlap;
};

TEST(PhysicsShapes, ScaledAndRotatedShapesOverlapExactlyNearTheBoundary) {
    // Most probes are this dot of radius 0.1, placed so that its near side lies about 3 cm to
    // either side of a surface. With x scaled by 2 the cube ends at 2: a dot at 2.07 reaches 1.97
    // and overlaps, one at 2.13 reaches only 2.03 and misses.
    const ColliderDesc cube = BoxDesc({2, 2, 2});
    const ColliderDesc dot = SphereDesc(0.1f);
    const Pose wide{{}, {1, 0, 0, 0}, {2, 1, 1}};
    // Turned by 45 degrees, the cube has its vertical edge on the x axis at the square root of 2,
    // about 1.414. A dot at 1.45 reaches 1.35 and touches, while one at 1.55 stops at 1.45.
    const Pose diamond{{}, Yaw(45), {1, 1, 1}};
    // Scale applies to the centre offset as well as the size: an offset of 1 becomes 2 and a half
    // size of 0.5 becomes 1, so the box covers x from 1 to 3 and its near face is at 1.
    const Pose offsetScaled{{}, {1, 0, 0, 0}, {2, 2, 2}};
    const Pose turned{{}, Yaw(90), {1, 1, 1}};
    const Pose mirrored{{}, {1, 0, 0, 0}, {-1, 1, 1}};
    // Stretching y by 3 affects shapes differently. A sphere grows to radius 3 in all directions,
    // whereas the upright capsule becomes 6 high and keeps its radius of 0.5.
    const Pose tall{{}, {1, 0, 0, 0}, {1, 3, 1}};
    // Doubling x across an upright capsule doubles its radius to 1 but leaves its height at 2.
    // Height then equals the diameter, nothing is left of the straight part, and the shape is a
    // sphere of radius 1.
    const Pose fat{{}, {1, 0, 0, 0}, {2, 1, 1}};
    const Pose deep{{}, {1, 0, 0, 0}, {1, 1, 2}};
    const Pose upright{{}, AxisAngle(90, {1, 0, 0}), {1, 1, 1}};

    // The sharp edge and corner cases rely on diagonal distance. At the edge the dot is 0.0636 *
    // 1.414 = 0.09 away and at the corner 0.0491 * 1.732 = 0.085, both under its radius of 0.1, so
    // even slight rounding of the box would lose them.
    const ShapeCase cases[] = {
        {"box scaled in x, inside its far face", cube, wide, dot, At(2.07f, 0, 0), true},
        {"box scaled in x, outside its far face", cube, wide, dot, At(2.13f, 0, 0), false},
        {"box scaled in x keeps its height", cube, wide, dot, At(0, 1.13f, 0), false},
        {"rotated box misses the unrotated corner", cube, diamond, dot, At(0.9f, 0, 0.9f), false},
        {"rotated box reaches along its diagonal", cube, diamond, dot, At(1.45f, 0, 0), true},
        {"rotated box ends past its diagonal", cube, diamond, dot, At(1.55f, 0, 0), false},
        {"scaled centre offset, inside", BoxDesc({1, 1, 1}, {1, 0, 0}), offsetScaled, dot, At(0.93f, 0, 0), true},
        {"scaled centre offset, outside", BoxDesc({1, 1, 1}, {1, 0, 0}), offsetScaled, dot, At(0.87f, 0, 0), false},
        {"rotated centre offset moves with the turn", BoxDesc({1, 1, 1}, {0, 0, 2}), turned, dot, At(2, 0, 0), true},
        {"rotated centre offset left its old place", BoxDesc({1, 1, 1}, {0, 0, 2}), turned, dot, At(0, 0, 2), false},
        {"mirrored offset", BoxDesc({1, 1, 1}, {1, 0, 0}), mirrored, dot, At(-1, 0, 0), true},
        {"mirrored offset, old side", BoxDesc({1, 1, 1}, {1, 0, 0}), mirrored, dot, At(1, 0, 0), false},
        // Bullet's default box margin rounds edges and corners by a few centimetres.
        {"box edge is sharp", cube, Pose{}, dot, At(1.0636f, 0, 1.0636f), true},
        {"box corner is sharp", cube, Pose{}, dot, At(1.0491f, 1.0491f, 1.0491f), true},
        {"near miss inside Bullet's contact threshold", cube, Pose{}, SphereDesc(0.5f), At(1.505f, 0, 0), false},
        {"probe centre deep inside a box", cube, Pose{}, dot, At(0.2f, -0.3f, 0.1f), true},
        {"sphere takes the largest scale, inside", SphereDesc(1), tall, dot, At(0, 0, 3.07f), true},
        {"sphere takes the largest scale, outside", SphereDesc(1), tall, dot, At(0, 0, 3.13f), false},
        {"capsule top, inside", CapsuleDesc(0.5f, 2, 1), Pose{}, dot, At(0, 1.07f, 0), true},
        {"capsule top, outside", CapsuleDesc(0.5f, 2, 1), Pose{}, dot, At(0, 1.13f, 0), false},
        {"capsule side, inside", CapsuleDesc(0.5f, 2, 1), Pose{}, dot, At(0.57f, 0, 0), true},
        {"capsule side, outside", CapsuleDesc(0.5f, 2, 1), Pose{}, dot, At(0.63f, 0, 0), false},
        {"capsule is round at its shoulder", CapsuleDesc(0.5f, 2, 1), Pose{}, dot, At(0.5f, 0.95f, 0), false},
        {"capsule radius takes the cross scale", CapsuleDesc(0.5f, 2, 1), fat, dot, At(1.07f, 0, 0), true},
        {"cross-scaled capsule turns into a sphere", CapsuleDesc(0.5f, 2, 1), fat, dot, At(0, 1.13f, 0), false},
        {"capsule height takes the axis scale", CapsuleDesc(0.5f, 2, 1), tall, dot, At(0, 3.07f, 0), true},
        {"axis-scaled capsule keeps its radius", CapsuleDesc(0.5f, 2, 1), tall, dot, At(0.63f, 2, 0), false},
        {"x capsule end, inside", CapsuleDesc(0.5f, 3, 0), Pose{}, dot, At(1.57f, 0, 0), true},
        {"x capsule end, outside", CapsuleDesc(0.5f, 3, 0), Pose{}, dot, At(1.63f, 0, 0), false},
        {"x capsule radius takes z scale", CapsuleDesc(0.5f, 3, 0), deep, dot, At(0, 0, 1.07f), true},
        {"z capsule turned upright, top", CapsuleDesc(0.5f, 3, 2), upright, dot, At(0, 1.57f, 0), true},
        {"z capsule turned upright, old end", CapsuleDesc(0.5f, 3, 2), upright, dot, At(0, 0, 1.57f), false},
        {"box probe touches the rotated tip", cube, diamond, BoxDesc({0.2f, 0.2f, 0.2f}), At(1.47f, 0, 0), true},
        {"box probe short of the rotated tip", cube, diamond, BoxDesc({0.2f, 0.2f, 0.2f}), At(1.55f, 0, 0), false},
        {"upright capsule probe, inside", cube, Pose{}, CapsuleDesc(0.3f, 2, 1), At(1.27f, 0, 0), true},
        {"upright capsule probe, outside", cube, Pose{}, CapsuleDesc(0.3f, 2, 1), At(1.33f, 0, 0), false},
        {"lying capsule probe, inside", cube, Pose{}, CapsuleDesc(0.3f, 2, 0), At(1.95f, 0, 0), true},
        {"lying capsule probe, outside", cube, Pose{}, CapsuleDesc(0.3f, 2, 0), At(2.05f, 0, 0), false},
        {"capsule probe on capsule", CapsuleDesc(0.5f, 2, 1), Pose{}, CapsuleDesc(0.3f, 2, 0), At(1.47f, 0, 0), true},
        {"capsule probe off capsule", CapsuleDesc(0.5f, 2, 1), Pose{}, CapsuleDesc(0.3f, 2, 0), At(1.53f, 0, 0), false},
    };

    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        ColliderDesc t = c.trigger;
        t.isTrigger = true;
        t.orderKey = 1;
        ColliderDesc p = c.probe;
        p.orderKey = 2;
        ColliderHandle th = world.Add(t);
        ColliderHandle ph = world.Add(p);
        world.SetTransform(th, c.triggerPose.position, c.triggerPose.rotation, c.triggerPose.scale);
        world.SetTransform(ph, c.probePose.position, c.probePose.rotation, c.probePose.scale);
        std::vector<TriggerEvent> events;
        world.Step(events);
        // A fresh world, one step and a single trigger leave room for one enter at most, so the
        // number of events alone answers whether the shapes overlap.
        EXPECT_EQ(events.size(), c.overlap ? 1u : 0u);

        if (p.shape == ColliderShape::Sphere) {
            // The query agrees with the trigger about the same sphere.
            world.SetEnabled(ph, false);
            std::array<ColliderHandle, 2> hits{};
            // The probe was switched off first so that the query cannot find it and only the
            // trigger can be counted. The unscaled radius is right because the probes are posed
            // through At, with unit scale.
            const int n = world.OverlapSphere(c.probePose.position, p.radius, ~0u, hits);
            EXPECT_EQ(n, c.overlap ? 1 : 0);
        }
    }
}

TEST(PhysicsHandles, StaleHandlesAreIgnored) {
    World w;
    int payload = 7;
    ColliderDesc d = SphereDesc(0.5f);
    d.user = &payload;
    ColliderHandle old = w.Add(d, 10, false);
    EXPECT_EQ(w.physics.User(old), &payload);
    EXPECT_TRUE(w.physics.Remove(old));

    EXPECT_FALSE(w.physics.IsValid(old));
    EXPECT_FALSE(w.physics.Remove(old));
    EXPECT_FALSE(w.physics.SetEnabled(old, true));
    EXPECT_FALSE(w.physics.SetTransform(old, {}, glm::quat(1, 0, 0, 0), glm::vec3(1)));
    EXPECT_EQ(w.physics.User(old), nullptr);
    // Neither a default handle nor an index far beyond the colliders in use may be taken for a
    // live one; both have to be answered without reading a slot.
    EXPECT_FALSE(w.physics.IsValid(ColliderHandle{}));
    EXPECT_FALSE(w.physics.IsValid(ColliderHandle{1000, 1}));

    // The slot is reused; the old handle must not reach the new collider.
    ColliderHandle fresh = w.Add(SphereDesc(0.5f), 10, false);
    w.Add(BoxDesc({2, 2, 2}), 1, true);
    // The same index with an unequal handle means that the index alone does not identify a
    // collider. Anything that stores colliders has to keep and compare the whole handle.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(w.Step(), Events{"+1/10"});
    EXPECT_FALSE(w.physics.SetEnabled(old, false));
    EXPECT_FALSE(w.physics.Remove(old));
    EXPECT_TRUE(w.Step().empty());
    EXPECT_EQ(w.physics.ColliderCount(), 2);
}

TEST(PhysicsHandles, BadInputIsRejectedClearly) {
    World w;
    // Goes straight to physics.Add, because the helper's Add would overwrite the bad layer with
    // its own argument. Valid layers run from 0 to 31 and capsule axes from 0 to 2.
    auto addThrows = [&](ColliderDesc d) { EXPECT_THROW(w.physics.Add(d), std::invalid_argument); };
    ColliderDesc d = SphereDesc(0.5f);
    d.layer = 32;
    addThrows(d);
    d.layer = -1;
    addThrows(d);
    addThrows(BoxDesc({1, -1, 1}));
    addThrows(SphereDesc(std::numeric_limits<float>::quiet_NaN()));
    addThrows(CapsuleDesc(0.5f, 2, 3));
    addThrows(CapsuleDesc(0.5f, -2, 1));
    EXPECT_THROW(w.physics.SetLayerCollision(0, 32, false), std::invalid_argument);

    ColliderHandle zone = w.Add(BoxDesc({2, 2, 2}), 1, true);
    ColliderHandle ball = w.Add(SphereDesc(0.3f), 10, false);
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked too: it has
    // to name the repeated key.
    try {
        w.Add(SphereDesc(0.3f), 10, false);
        ADD_FAILURE() << "a repeated orderKey was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("orderKey 10"), std::string::npos) << e.what();
    }
    // The refused colliders must leave nothing behind; only the zone and the ball are counted.
    EXPECT_EQ(w.physics.ColliderCount(), 2);
    ASSERT_EQ(w.Step(), Events{"+1/10"});

    // A broken transform is refused and the last good one stays.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(w.physics.SetTransform(ball, {nan, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1)));
    // The position here is valid and only the zero-length rotation is not. The call has to be
    // refused as a whole, since taking over x = 9 alone would produce an exit in the next step.
    EXPECT_FALSE(w.physics.SetTransform(ball, {9, 0, 0}, glm::quat(0, 0, 0, 0), glm::vec3(1)));
    EXPECT_FALSE(w.physics.SetTransform(zone, {}, glm::quat(1, 0, 0, 0), {1, INFINITY, 1}));
    EXPECT_TRUE(w.Step().empty());
    EXPECT_EQ(w.physics.OverlapCount(), 1);

    std::array<ColliderHandle, 4> hits{};
    // Both colliders cover the origin, so a result of 0 comes from the radius being refused and
    // not from there being nothing to find.
    EXPECT_EQ(w.physics.OverlapSphere({}, -1.0f, ~0u, hits), 0);
    EXPECT_EQ(w.physics.OverlapSphere({}, nan, ~0u, hits), 0);

    // A removed collider's key is free again.
    w.physics.Remove(ball);
    EXPECT_NO_THROW(w.Add(SphereDesc(0.3f), 10, false));
}

TEST(PhysicsQueries, OverlapSphereTruncatesTheOrderedCandidates) {
    World w;
    // Twelve colliders in range, added in an order unrelated to their keys.
    const std::array<uint64_t, 12> keys{57, 12, 90, 33, 71, 5, 64, 18, 46, 29, 83, 40};
    for (size_t i = 0; i < keys.size(); ++i) {
        // The angles run from 0 to 5.5 radians, less than a full turn, so the twelve positions
        // differ. Each centre is 2 from the origin, and the query radius of 2 reaches into every
        // one of them, box or sphere, trigger or solid.
        const float angle = static_cast<float>(i) * 0.5f;
        const glm::vec3 pos{2.0f * std::cos(angle), 0, 2.0f * std::sin(angle)};
        w.Add(i % 3 == 0 ? BoxDesc({1, 1, 1}) : SphereDesc(0.5f), keys[i], i % 2 == 0, pos, 4);
    }
    // Low keys that must not appear: disabled, layer masked out, out of range.
    ColliderHandle off = w.Add(SphereDesc(0.5f), 1, false, {}, 4);
    w.physics.SetEnabled(off, false);
    w.Add(SphereDesc(0.5f), 2, false, {}, 7);
    w.Add(SphereDesc(0.5f), 3, false, {4, 0, 0}, 4);

    std::vector<uint64_t> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    const uint32_t mask = 1u << 4;

    std::array<ColliderHandle, 10> ten{};
    // Twelve colliders match but only ten fit. The ten lowest keys, 5 to 71, must be returned and
    // 83 and 90 dropped, so the candidates have to be ordered before they are cut off, not cut off
    // as they are found.
    ASSERT_EQ(w.physics.OverlapSphere({}, 2.0f, mask, ten), 10);
    for (size_t i = 0; i < ten.size(); ++i) {
        EXPECT_EQ(w.physics.OrderKey(ten[i]), sorted[i]) << "at " << i;
    }
    std::array<ColliderHandle, 20> twenty{};
    EXPECT_EQ(w.physics.OverlapSphere({}, 2.0f, mask, twenty), 12);
    EXPECT_EQ(w.physics.OrderKey(twenty[11]), sorted[11]);
    // The result is the number of handles written, not the number of matches: with no room it is
    // 0, although twelve colliders are in range.
    EXPECT_EQ(w.physics.OverlapSphere({}, 2.0f, mask, std::span<ColliderHandle>{}), 0);
    EXPECT_EQ(w.physics.OverlapSphere({}, 2.0f, 0, twenty), 0);
}

// One collider of the determinism scene with a straight path.
struct Mover {
    uint64_t key;
    ColliderDesc desc;
    bool trigger;
    glm::vec3 start;
    glm::vec3 velocity;  // metres per step
};

// Plays the movers in the order given and returns one entry per step, empty ones included, so
// comparing two logs also compares when each event happened.
std::vector<Events> RunScene(const std::vector<Mover>& movers) {
    World w;
    std::vector<ColliderHandle> handles;
    for (const Mover& m : movers) {
        handles.push_back(w.Add(m.desc, m.key, m.trigger, m.start));
    }
    std::vector<Events> log;
    for (int step = 0; step < 40; ++step) {
        for (size_t i = 0; i < movers.size(); ++i) {
            // Each position is computed from the start instead of being added up, and all movers
            // are placed before the step runs. Two runs therefore see identical positions at each
            // step, whatever the order of the movers.
            w.Move(handles[i], movers[i].start + static_cast<float>(step) * movers[i].velocity);
        }
        log.push_back(w.Step());
    }
    return log;
}

TEST(PhysicsTriggers, EventOrderDependsOnOrderKeysNotInsertionOrder) {
    std::vector<Mover> movers = {
        {3, BoxDesc({2, 2, 2}), true, {0, 0, 0}, {}},
        {1, BoxDesc({2, 2, 2}), true, {1.5f, 0, 0}, {}},
        {7, BoxDesc({2, 2, 2}), true, {6, 0, 0}, {}},
        {40, SphereDesc(0.4f), false, {-4, 0, 0}, {0.3f, 0, 0}},
        {12, SphereDesc(0.4f), false, {-4, 0, 0.2f}, {0.3f, 0, 0}},
        {25, SphereDesc(0.4f), true, {10, 0, 0}, {-0.35f, 0, 0}},
        {9, CapsuleDesc(0.3f, 1.5f, 1), false, {-6, 0, -0.5f}, {0.5f, 0, 0}},
    };
    const std::vector<Events> forward = RunScene(movers);
    // Reversing and then rotating by three turns the insertion order 3, 1, 7, 40, 12, 25, 9 into
    // 40, 7, 1, 3, 9, 25, 12. Event order that followed insertion would differ between the two
    // logs.
    std::reverse(movers.begin(), movers.end());
    std::rotate(movers.begin(), movers.begin() + 3, movers.end());
    const std::vector<Events> shuffled = RunScene(movers);
    EXPECT_EQ(forward, shuffled);

    // The documented rule: exits, then enters, each ascending by (trigger, other) keys.
    size_t total = 0;
    size_t busiest = 0;
    for (const Events& step : forward) {
        total += step.size();
        busiest = std::max(busiest, step.size());
        // Exits are stored as 0 and enters as 1 in front of the two keys, so the ordinary
        // comparison of pairs is exactly the reporting rule.
        std::vector<std::pair<int, std::pair<uint64_t, uint64_t>>> order;
        for (const std::string& e : step) {
            const size_t slash = e.find('/');
            // For "+12/40" the slash is at 3, so the parts are "12" and "40". They are compared as
            // numbers because as text "12" would sort before "3".
            order.push_back(
                {e[0] == '+' ? 1 : 0, {std::stoull(e.substr(1, slash - 1)), std::stoull(e.substr(slash + 1))}});
        }
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
    // Guards against a scene too quiet to prove anything: equal logs and sorted steps mean little
    // without many events and at least one step that holds several.
    EXPECT_GT(total, 20u);
    EXPECT_GE(busiest, 3u);
}

}  // namespace
