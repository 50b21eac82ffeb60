/*
 * Checks the engine's base layer piece by piece: handles that notice a destroyed target, Euler and
 * quaternion conversion, parented transforms with their change stamps, events, and seeded random
 * numbers and noise. The tests build their own objects and share only the small helper types and
 * the vector comparison, so no World is needed. Transforms are set up directly on bare objects and
 * linked by hand. Computed vectors are compared within a tolerance, while stamps, event order and
 * replayed integers must match exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "engine/base/Event.h"
#include "engine/base/Math.h"
#include "engine/base/Object.h"
#include "engine/base/Random.h"
#include "engine/base/Transform.h"

using namespace engine;

namespace {

struct Thing : Object {};
struct IRole {
    virtual ~IRole() = default;
    virtual int Value() = 0;
};
// IRole does not derive from Object, so a handle made from an IRole pointer has to reach the
// Object side of the same instance to learn that it died.
struct RoleThing : Object, IRole {
    int Value() override { return 7; }
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

// The handle keeps the old address only to compare it; GCC takes that for a use after free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
TEST(Ref, ReadsNullOnceTargetIsDestroyedEvenIfMemoryIsReused) {
    auto a = std::make_unique<Thing>();
    Ref<Thing> ra = a.get();
    EXPECT_EQ(ra.Get(), a.get());
    a.reset();
    EXPECT_EQ(ra.Get(), nullptr);
    EXPECT_TRUE(ra.IsDangling());
    auto b = std::make_unique<Thing>();  // may reuse the slot and the memory
    // Wherever b was placed, the old handle must not take it for its former target.
    EXPECT_EQ(ra.Get(), nullptr);
    // A handle that never had a target is empty, not dangling.
    EXPECT_FALSE(Ref<Thing>().IsDangling());
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(Ref, WorksThroughInterfaces) {
    auto t = std::make_unique<RoleThing>();
    Ref<IRole> r = static_cast<IRole*>(t.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Value(), 7);
    t.reset();
    EXPECT_FALSE(r);
}

TEST(Math, EulerConventions) {
    // yaw a turns +z toward +x; pitch tips +z down; roll turns +x toward +y
    ExpectNear(EulerToQuat({0, 90, 0}) * kForward, {1, 0, 0});
    ExpectNear(EulerToQuat({90, 0, 0}) * kForward, {0, -1, 0});
    ExpectNear(EulerToQuat({0, 0, 90}) * kRight, {0, 1, 0});
    const float a = 30;
    // An angle between the axes checks both components at once: 30 degrees gives about (0.5, 0,
    // 0.866).
    ExpectNear(EulerToQuat({0, a, 0}) * kForward, {std::sin(glm::radians(a)), 0, std::cos(glm::radians(a))});
}

TEST(Math, EulerRoundTrip) {
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 0}, {0, 0, 359}};
    for (const auto& e : cases) {
        const glm::quat q = EulerToQuat(e);
        // Compares rotations, not angles, because different Euler triples can describe the same
        // rotation.
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        EXPECT_LT(AngleBetween(q, back), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
    // Angles read back are not negative here: a yaw of -90 returns as 270.
    ExpectNear(QuatToEuler(EulerToQuat({0, -90, 0})), {0, 270, 0}, 1e-3f);
}

TEST(Transform, WorldValuesFollowParents) {
    Thing o1, o2;
    Transform parent(&o1), child(&o2);
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    // The parent's scale makes the offset (0, 0, 2), its yaw turns that to (2, 0, 0), and its
    // position adds 10.
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    ExpectNear(parent.TransformPoint({0, 1, 0}), {10, 2, 0});
    // a parent move is seen by the cached child
    parent.SetLocalPosition({0, 0, 0});
    ExpectNear(child.position(), {2, 0, 0});
}

TEST(Transform, ReparentKeepsWorldOrLocal) {
    Thing o1, o2, o3;
    Transform a(&o1), b(&o2), c(&o3);
    a.SetLocalPosition({5, 0, 0});
    b.SetLocalPosition({0, 0, 3});
    c.SetLocalPosition({1, 1, 1});
    c.SetParent(&a, true);
    ExpectNear(c.position(), {1, 1, 1});
    // Keeping the world position rewrites the local one: 1 - 5 = -4 on x.
    ExpectNear(c.localPosition(), {-4, 1, 1});
    c.SetParent(&b, false);
    ExpectNear(c.localPosition(), {-4, 1, 1});
    // Keeping the local position lets the world one jump: z becomes 1 + 3 = 4.
    ExpectNear(c.position(), {-4, 1, 4});
    EXPECT_EQ(b.childCount(), 1u);
    EXPECT_EQ(a.childCount(), 0u);
    EXPECT_FALSE(b.SetParent(&c));  // no cycles
    EXPECT_EQ(b.parent(), nullptr);
}

TEST(Transform, ChangeStampMovesWheneverWorldValuesMayHaveChanged) {
    // A watcher that reads a transform only when its stamp moved must never miss a change,
    // whoever else read the transform meanwhile (reading cleans it) and whatever moved.
    Thing o1, o2, o3;
    Transform root(&o1), mid(&o2), leaf(&o3);
    mid.SetParent(&root, false);
    leaf.SetParent(&mid, false);
    const uint32_t slot = leaf.ChangeSlot();
    EXPECT_EQ(leaf.ChangeSlot(), slot) << "one slot for life";
    uint32_t seen = Transform::ChangeStamp(slot);
    glm::vec3 known = leaf.position();
    const std::function<void()> steps[] = {
        [&] {
            root.SetLocalPosition({1, 0, 0});
        },
        [&] {
            root.SetLocalPosition({2, 0, 0});
            (void)leaf.position();  // someone else reads it first
        },
        [&] {
            mid.SetLocalEulerAngles({0, 90, 0});
        },
        [&] {
            leaf.SetLocalPosition({0, 0, 1});
        },
        [&] {
            root.SetLocalScale({2, 2, 2});
        },
        [&] { leaf.SetParent(&root, false); },
        [&] { leaf.SetParent(nullptr, true); },
        [&] { (void)leaf.rotation(); },  // a read alone changes nothing
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i]();
        const bool moved = Transform::ChangeStamp(slot) != seen;
        // The check runs one way only: a stamp may move while the position stays, as when mid
        // turns about the very point where leaf sits.
        if (leaf.position() != known) {
            EXPECT_TRUE(moved) << "step " << i;
        }
        // The stamp is taken before the position is read, so the check after the loop also proves
        // that this read leaves the stamp alone.
        seen = Transform::ChangeStamp(slot);
        known = leaf.position();
    }
    EXPECT_EQ(Transform::ChangeStamp(slot), seen) << "stands still while nothing changes";
    leaf.NoteChange();
    EXPECT_NE(Transform::ChangeStamp(slot), seen);
}

TEST(Event, OrderRemovalByIdentityAndChangesDuringRaise) {
    struct L {
        std::vector<int>* out;
        int id;
        // Packs listener and argument into one number: listener 2 hearing 5 records 205.
        void On(int v) { out->push_back(id * 100 + v); }
    };
    std::vector<int> out;
    L a{&out, 1}, b{&out, 2}, c{&out, 3};
    Event<int> ev;
    ev.Add(&a, &L::On);
    // Declared ahead of Add so the handler can capture it by reference; by the first raise it
    // holds the handler's own token, which lets it remove itself.
    Event<int>::Token t = 0;
    t = ev.Add([&](int) {
        ev.Remove(&c, &L::On);
        ev.Add(&a, &L::On);
        ev.Remove(t);
    });
    ev.Add(&b, &L::On);
    ev.Add(&c, &L::On);
    ev.Invoke(5);
    // c removed by an earlier handler is skipped; the added a waits for the next raise
    EXPECT_EQ(out, (std::vector<int>{105, 205}));
    out.clear();
    ev.Invoke(6);
    // The listeners are now a, b and the second a; the self-removed handler adds nothing more.
    EXPECT_EQ(out, (std::vector<int>{106, 206, 106}));
    ev.Remove(&a, &L::On);  // removes the first a only
    out.clear();
    ev.Invoke(7);
    EXPECT_EQ(out, (std::vector<int>{207, 107}));
}

TEST(Random, RangesAndDeterminism) {
    Random r1(42), r2(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r1.Range(3, 7);
        EXPECT_EQ(v, r2.Range(3, 7));
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 7);
        seen.insert(v);
        const float f = r1.Range(-2.0f, 2.0f);
        // Result unused, but r2 must make the same draws as r1 or the next integers would no
        // longer match.
        r2.Range(-2.0f, 2.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
        EXPECT_LE(glm::length(r1.InsideUnitSphere()), 1.0f);
        r2.InsideUnitSphere();
    }
    // The upper bound is excluded for integers, so exactly 3, 4, 5 and 6 turn up.
    EXPECT_EQ(seen.size(), 4u);
    // An empty range yields its lower bound.
    EXPECT_EQ(r1.Range(5, 5), 5);
}

TEST(Random, PerlinIsSmoothAndInUnitRange) {
    float prev = PerlinNoise(0.0f, 0.3f);
    for (int i = 1; i < 1000; ++i) {
        const float v = PerlinNoise(i * 0.01f, 0.3f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        // Neighbouring samples lie 0.01 apart, so a larger jump would mean a break in the noise.
        EXPECT_LT(std::abs(v - prev), 0.05f);
        prev = v;
    }
    EXPECT_FLOAT_EQ(PerlinNoise(1.5f, 2.5f), PerlinNoise(1.5f, 2.5f));
}
