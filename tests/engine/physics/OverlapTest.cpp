// The exact yes/no overlap tests triggers use: hand-worked touching, apart, inside and rotated
// cases, then many random placements checked against Bullet's GJK distance between the shapes'
// cores (points, segments, box corners).
#include "engine/physics/Overlap.h"

#include "PhysicsShapes.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace {

using engine::Overlaps;
using phystest::Rng;
using phystest::Volume;

// The columns of the result are the turned box's own axes in world space, the form FillCore relies
// on when it places corners.
glm::mat3 Turn(float degrees, glm::vec3 axis) { return glm::mat3_cast(glm::angleAxis(glm::radians(degrees), axis)); }

const glm::mat3 kStraight{1.0f};
const glm::vec3 kUp{0, 1, 0};

Volume Ball(glm::vec3 c, float r) { return Volume::Sphere(c, r); }
Volume Pill(glm::vec3 a, glm::vec3 b, float r) { return Volume::Capsule(a, b, r); }
Volume Crate(glm::vec3 c, glm::vec3 half, const glm::mat3& axes = kStraight) { return Volume::Box(c, axes, half); }

// Touching counts as overlapping. Many cases come in pairs on either side of the boundary: two
// balls of radius 0.5 meet with centres 1 apart and miss at 1.01.
TEST(OverlapShapes, HandWorkedCasesTouchingApartInsideAndRotated) {
    struct Case {
        const char* name;
        Volume p;
        Volume q;
        bool overlap;
    };
    const Volume cube = Crate({0, 0, 0}, {1, 1, 1});
    // The radius goes round the end points as well. The shoulder case is sqrt(1 + 0.25) = 1.118
    // from the end at y = 1, more than the radii's sum of 1, although the ball is only 1 away
    // sideways.
    const Volume upright = Pill({0, -1, 0}, {0, 1, 0}, 0.5f);
    // Turned 45 degrees, the unit cube reaches 1.414 along x: a 0.1 ball at 1.5 reaches in to 1.4
    // and meets it, at 1.52 only to 1.42. The capsule beside the edge is 0.3 * sqrt(2) = 0.424
    // away, between radii 0.42 and 0.43, and the one at the corner 0.2 * sqrt(3) = 0.346, between
    // 0.34 and 0.35. The small turned box reaches 0.707, so from 1.7 it gets to 0.993 and from
    // 1.72 to 1.013, either side of the face at 1.
    const Case cases[] = {
        {"spheres touching", Ball({0, 0, 0}, 0.5f), Ball({1, 0, 0}, 0.5f), true},
        {"spheres apart", Ball({0, 0, 0}, 0.5f), Ball({1.01f, 0, 0}, 0.5f), false},
        {"sphere touching the capsule's side", Ball({1, 0.5f, 0}, 0.5f), upright, true},
        {"sphere beside the capsule's shoulder", Ball({1, 1.5f, 0}, 0.5f), upright, false},
        {"sphere on a turned box's diagonal", Ball({1.5f, 0, 0}, 0.1f), Crate({}, {1, 1, 1}, Turn(45, kUp)), true},
        {"sphere past a turned box's diagonal", Ball({1.52f, 0, 0}, 0.1f), Crate({}, {1, 1, 1}, Turn(45, kUp)), false},
        {"sphere centre inside a box", Ball({0.3f, -0.2f, 0.9f}, 0.05f), cube, true},
        {"crossed capsules touching", Pill({-1, 0, 0}, {1, 0, 0}, 0.25f), Pill({0, 0.5f, -1}, {0, 0.5f, 1}, 0.25f),
         true},
        {"crossed capsules apart", Pill({-1, 0, 0}, {1, 0, 0}, 0.25f), Pill({0, 0.51f, -1}, {0, 0.51f, 1}, 0.25f),
         false},
        {"parallel capsules side by side", Pill({-1, 0, 0}, {1, 0, 0}, 0.25f),
         Pill({0.5f, 0.5f, 0}, {2.5f, 0.5f, 0}, 0.25f), true},
        {"capsules end to end apart", Pill({-1, 0, 0}, {1, 0, 0}, 0.2f), Pill({1.41f, 0, 0}, {3, 0, 0}, 0.2f), false},
        {"capsule along a box edge", Pill({1.3f, 1.3f, -1}, {1.3f, 1.3f, 1}, 0.43f), cube, true},
        {"capsule just off a box edge", Pill({1.3f, 1.3f, -1}, {1.3f, 1.3f, 1}, 0.42f), cube, false},
        {"slanted capsule touching a face", Pill({1.25f, -2, -2}, {1.25f, 2, 2}, 0.25f), cube, true},
        {"slanted capsule off a face", Pill({1.26f, -2, -2}, {1.26f, 2, 2}, 0.25f), cube, false},
        {"thin capsule through a box", Pill({-3, -3, -3}, {3, 3, 3}, 0.01f), cube, true},
        {"capsule wholly inside a box", Pill({-0.2f, 0, 0}, {0.2f, 0, 0}, 0.1f), cube, true},
        {"box wholly inside a capsule", Crate({0, 0.3f, 0}, {0.1f, 0.1f, 0.1f}), upright, true},
        {"capsule past a box corner", Pill({1.2f, 1.2f, 1.2f}, {3, 3, 3}, 0.35f), cube, true},
        {"capsule short of a box corner", Pill({1.2f, 1.2f, 1.2f}, {3, 3, 3}, 0.34f), cube, false},
        {"boxes face to face", cube, Crate({2, 0.5f, 0}, {1, 1, 1}), true},
        {"boxes a centimetre apart", cube, Crate({2.01f, 0.5f, 0}, {1, 1, 1}), false},
        {"turned box corner on a face", cube, Crate({1.7f, 0, 0}, {0.5f, 0.5f, 0.5f}, Turn(45, kUp)), true},
        {"turned box corner off a face", cube, Crate({1.72f, 0, 0}, {0.5f, 0.5f, 0.5f}, Turn(45, kUp)), false},
        {"box inside a box", cube, Crate({0.2f, 0, 0}, {0.3f, 0.3f, 0.3f}, Turn(30, {1, 1, 0})), true},
        {"flat boxes", Crate({0, 0, 0}, {1, 0, 1}), Crate({0.5f, 0, 0.5f}, {1, 0, 1}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlaps(c.p, c.q), c.overlap);
        // The answer must not depend on argument order, which matters most for mixed kinds. The
        // random test tries each pair in one order only, so this is where it is checked.
        EXPECT_EQ(Overlaps(c.q, c.p), c.overlap) << "swapped";
    }
}

TEST(OverlapShapes, DegenerateShapesActAsTheirLimits) {
    // A capsule with no core is a sphere; a box with no size is a point.
    EXPECT_TRUE(Overlaps(Pill({1, 0, 0}, {1, 0, 0}, 0.5f), Ball({0, 0, 0}, 0.5f)));
    EXPECT_FALSE(Overlaps(Pill({1.01f, 0, 0}, {1.01f, 0, 0}, 0.5f), Ball({0, 0, 0}, 0.5f)));
    EXPECT_TRUE(Overlaps(Pill({1, 0, 0}, {1, 0, 0}, 0.5f), Pill({0, -1, 0}, {0, 1, 0}, 0.5f)));
    // The box is the single point at the origin, and the ball-like capsule reaches exactly to it;
    // moved by 0.01 it falls short.
    EXPECT_TRUE(Overlaps(Pill({0.5f, 0, 0}, {0.5f, 0, 0}, 0.5f), Crate({}, {0, 0, 0})));
    EXPECT_FALSE(Overlaps(Pill({0.51f, 0, 0}, {0.51f, 0, 0}, 0.5f), Crate({}, {0, 0, 0})));
    // The other box spans 0 to 2 on each axis, so the point sits exactly on its corner. Moving
    // that box by 0.01 in x leaves a gap on one axis only, which is enough to separate them.
    EXPECT_TRUE(Overlaps(Crate({}, {0, 0, 0}), Crate({1, 1, 1}, {1, 1, 1})));
    EXPECT_FALSE(Overlaps(Crate({}, {0, 0, 0}), Crate({1.01f, 1, 1}, {1, 1, 1})));
}

glm::vec3 Point(Rng& rng, float reach) {
    return {rng.Range(-reach, reach), rng.Range(-reach, reach), rng.Range(-reach, reach)};
}
glm::mat3 Axes(Rng& rng) {
    // Normalising makes the matrix a pure rotation; otherwise the box axes would not be unit
    // length and the half sizes would no longer be true sizes.
    const glm::quat q =
        glm::normalize(glm::quat(rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1), rng.Range(-1, 1)));
    return glm::mat3_cast(q);
}

Volume RandomVolume(Rng& rng, Volume::Kind kind) {
    // Centres stay within 1.5 of the origin on each axis, close to the sizes drawn below, so that
    // both overlapping and separate pairs turn up often.
    const glm::vec3 c = Point(rng, 1.5f);
    switch (kind) {
        case Volume::Kind::Sphere:
            return Ball(c, rng.Range(0.05f, 1.0f));
        case Volume::Kind::Capsule: {
            // The first column of a rotation is a unit vector, so the core runs up to 1.2 either
            // way from the centre. A length near zero gives an almost spherical capsule.
            const glm::vec3 reach = Axes(rng)[0] * rng.Range(0.0f, 1.2f);
            return Pill(c - reach, c + reach, rng.Range(0.05f, 0.8f));
        }
        case Volume::Kind::Box:
            return Crate(c, {rng.Range(0.05f, 1.2f), rng.Range(0.05f, 1.2f), rng.Range(0.05f, 1.2f)}, Axes(rng));
    }
    // Not reached for the three kinds above; it gives the function a value on every path.
    return Ball(c, 0.1f);
}

// The core of a volume as points Bullet's GJK takes the hull of, and what is swept round it.
struct Core {
    btConvexHullShape hull;
    float radius = 0.0f;
};

void FillCore(const Volume& v, Core& core) {
    // The false puts off recomputing the hull's bounds for each point; recalcLocalAabb does it
    // once at the end, after the margin is set.
    auto add = [&core](glm::vec3 p) { core.hull.addPoint(btVector3(p.x, p.y, p.z), false); };
    switch (v.kind) {
        case Volume::Kind::Sphere:
            add(v.centre);
            core.radius = v.radius;
            break;
        case Volume::Kind::Capsule:
            add(v.a);
            add(v.b);
            core.radius = v.radius;
            break;
        case Volume::Kind::Box:
            for (int i = 0; i < 8; ++i) {
                // Each bit of i picks the side on one axis, so the eight values give the eight
                // corners: i = 5 has bits 0 and 2 set and gives (1, -1, 1). The radius stays 0, as
                // a box has nothing swept round it.
                const glm::vec3 s{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
                add(v.centre + v.axes * (s * v.half));
            }
            break;
    }
    // Bullet gives shapes a margin by default. The hull is to be exactly the given points, since
    // the rounding is taken off separately through the radius.
    core.hull.setMargin(0.0f);
    core.hull.recalcLocalAabb();
}

// Gap between the two volumes by Bullet: negative or zero where they meet.
float ReferenceGap(const Volume& p, const Volume& q) {
    Core a;
    Core b;
    FillCore(p, a);
    FillCore(q, b);
    btGjkEpaSolver2::sResults r;
    // The hull points are already in world space, so neither shape gets a transform of its own.
    const btTransform id = btTransform::getIdentity();
    // Only a first guess at the direction for the search, not part of the result.
    const glm::vec3 towards = q.centre - p.centre;
    // Distance returns false when the cores themselves meet, or when the search fails. Meeting
    // cores give -1, of which only the sign matters; a failure gives 0, which the random test
    // skips as too close to call.
    if (!btGjkEpaSolver2::Distance(&a.hull, id, &b.hull, id, btVector3(towards.x, towards.y, towards.z), r)) {
        return r.status == btGjkEpaSolver2::sResults::Penetrating ? -1.0f : 0.0f;
    }
    // The cores are apart, so the radii decide: balls of radius 0.5 with centres 1.01 apart leave
    // 0.01, and at 0.8 apart they give -0.2.
    return r.distance - a.radius - b.radius;
}

std::string Describe(const Volume& v) {
    auto str = [](glm::vec3 p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    };
    switch (v.kind) {
        case Volume::Kind::Sphere:
            return "sphere " + str(v.centre) + " r " + std::to_string(v.radius);
        case Volume::Kind::Capsule:
            return "capsule " + str(v.a) + "-" + str(v.b) + " r " + std::to_string(v.radius);
        case Volume::Kind::Box:
            return "box " + str(v.centre) + " half " + str(v.half) + " axes " + str(v.axes[0]) + str(v.axes[1]) +
                   str(v.axes[2]);
    }
    return {};
}

TEST(OverlapShapes, RandomPlacementsAgreeWithBulletsDistance) {
    using Kind = Volume::Kind;
    // The six unordered pairs of the three kinds, including each kind with itself.
    const std::pair<Kind, Kind> pairs[] = {
        {Kind::Sphere, Kind::Sphere},   {Kind::Sphere, Kind::Capsule}, {Kind::Sphere, Kind::Box},
        {Kind::Capsule, Kind::Capsule}, {Kind::Capsule, Kind::Box},    {Kind::Box, Kind::Box},
    };
    // The seed is fixed so that a reported case number can be found again. All pairs draw from the
    // one generator, so changing the pairs, the count or the draws changes every later case.
    Rng rng(0x2545F4914F6CDD1Dull);
    for (const auto& [pk, qk] : pairs) {
        SCOPED_TRACE(std::to_string(static_cast<int>(pk)) + " against " + std::to_string(static_cast<int>(qk)));
        int checked = 0;
        int overlapping = 0;
        int mismatches = 0;
        for (int i = 0; i < 1500; ++i) {
            const Volume p = RandomVolume(rng, pk);
            const Volume q = RandomVolume(rng, qk);
            const float gap = ReferenceGap(p, q);
            // Too close to call for a float reference.
            if (std::abs(gap) < 2e-3f) {
                continue;
            }
            ++checked;
            overlapping += gap < 0 ? 1 : 0;
            // The count goes up only on a disagreement, because && skips its right side otherwise.
            // The first three are described in full, and the rest are still counted for the check
            // below.
            if (Overlaps(p, q) != (gap < 0) && ++mismatches <= 3) {
                ADD_FAILURE() << "case " << i << ": reference gap " << gap << " p " << Describe(p) << " q "
                              << Describe(q);
            }
        }
        EXPECT_EQ(mismatches, 0);
        // Both answers must be well represented for the comparison to mean anything.
        EXPECT_GT(overlapping, checked / 10);
        // Integer arithmetic: with 1480 cases checked, more than 148 and fewer than 1184 must
        // overlap. Without these limits a test that gave one constant answer could pass.
        EXPECT_LT(overlapping, checked * 4 / 5);
    }
}

}  // namespace
