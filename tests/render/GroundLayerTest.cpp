// The ground as one layer: every point of the stacked floor rectangles covered once, by the
// highest; no corner on another face's edge (a crack where they meet); steps walled as the
// stack showed them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/GroundLayer.h"

namespace {

using render::BuildGround;
using render::GroundMesh;
using render::GroundRect;
using render::GroundVertex;

GroundRect Rect(float x0, float x1, float z0, float z1, float top, bool box, glm::vec4 color, float bottom = 0) {
    GroundRect r;
    r.x0 = x0;
    r.x1 = x1;
    r.z0 = z0;
    r.z1 = z1;
    r.top = top;
    r.bottom = box ? bottom : top;
    r.box = box;
    r.color = color;
    return r;
}

const glm::vec4 kGrass{0.4f, 0.7f, 0.3f, 1}, kStripe{0.5f, 0.8f, 0.4f, 1}, kFloor{0.8f, 0.76f, 0.66f, 1},
    kPlank{0.76f, 0.71f, 0.61f, 1}, kSoil{0.5f, 0.35f, 0.2f, 1};

// The store's ground in small: a lawn with a mown stripe, a shop floor across the stripe with
// planks on it, a bed, and a path meeting the floor's edge part way along it.
std::vector<GroundRect> Store() {
    return {Rect(-10, 10, -10, 10, 0, true, kGrass, -1), Rect(-6, -2, -10, 10, 0.008f, false, kStripe),
            Rect(-8, 4, -3, 3, 0.02f, true, kFloor, 0),  Rect(-8, 4, -3, -2, 0.025f, false, kPlank),
            Rect(-8, 4, -1, 0, 0.025f, false, kPlank),   Rect(-8, 4, 1, 2, 0.025f, false, kPlank),
            Rect(5, 8, 4, 8, 0.04f, true, kSoil, 0),     Rect(-1, 1, -10, -3, 0.012f, false, kStripe * 0.9f)};
}

struct Triangle {
    GroundVertex a, b, c;
    glm::vec3 Normal() const { return glm::cross(b.position - a.position, c.position - a.position); }
};

std::vector<Triangle> Triangles(const GroundMesh& m) {
    std::vector<Triangle> out;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        out.push_back({m.vertices[m.indices[t]], m.vertices[m.indices[t + 1]], m.vertices[m.indices[t + 2]]});
    return out;
}

bool Contains2D(const Triangle& t, glm::vec2 p) {
    const auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    const glm::vec2 a(t.a.position.x, t.a.position.z), b(t.b.position.x, t.b.position.z),
        c(t.c.position.x, t.c.position.z);
    const float s0 = side(a, b, p), s1 = side(b, c, p), s2 = side(c, a, p);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

TEST(GroundLayer, EachPointIsShadedOnceByTheHighestRectangle) {
    const std::vector<GroundRect> rects = Store();
    const std::vector<Triangle> tris = Triangles(BuildGround(rects));
    int checked = 0;
    // Points off every edge (the lattice's offset is no edge's).
    for (float x = -9.93f; x < 10; x += 0.37f)
        for (float z = -9.91f; z < 10; z += 0.41f) {
            const GroundRect* top = nullptr;
            for (const GroundRect& r : rects)
                if (r.x0 < x && x < r.x1 && r.z0 < z && z < r.z1 && (!top || r.top > top->top)) top = &r;
            ASSERT_NE(top, nullptr);
            int covered = 0;
            for (const Triangle& t : tris) {
                if (!Contains2D(t, {x, z}) || !(t.Normal().y > 0)) continue;  // walls stand edge on
                ++covered;
                EXPECT_EQ(t.c.color, top->color) << x << ", " << z;
                EXPECT_FLOAT_EQ(t.c.position.y, top->top) << x << ", " << z;
            }
            EXPECT_EQ(covered, 1) << x << ", " << z;
            ++checked;
        }
    EXPECT_GT(checked, 2000);
}

// A corner lying inside another face's edge is a T-junction: rounded apart, the two sides
// leave a pixel-wide crack.
TEST(GroundLayer, NoCornerLiesInsideAnotherFacesEdge) {
    const GroundMesh mesh = BuildGround(Store());
    const std::vector<Triangle> tris = Triangles(mesh);
    ASSERT_FALSE(tris.empty());
    for (const Triangle& t : tris) {
        const glm::vec3 corners[3] = {t.a.position, t.b.position, t.c.position};
        for (int e = 0; e < 3; ++e) {
            const glm::vec3 p = corners[e], q = corners[(e + 1) % 3];
            for (const GroundVertex& v : mesh.vertices) {
                const glm::vec3 d = q - p, w = v.position - p;
                if (glm::length(glm::cross(d, w)) > 1e-7f) continue;  // off the edge's line
                const float u = glm::dot(w, d) / glm::dot(d, d);
                EXPECT_FALSE(u > 1e-6f && u < 1 - 1e-6f)
                    << "corner (" << v.position.x << ", " << v.position.y << ", " << v.position.z << ") inside edge ("
                    << p.x << ", " << p.y << ", " << p.z << ") - (" << q.x << ", " << q.y << ", " << q.z << ")";
            }
        }
    }
}

// Walls by what shows in them and which way they face: (colour, outward normal) -> area.
std::map<std::tuple<float, float, float, float, float>, float> WallAreas(const GroundMesh& mesh) {
    std::map<std::tuple<float, float, float, float, float>, float> out;
    for (const Triangle& t : Triangles(mesh)) {
        const glm::vec3 n = t.Normal();
        if (std::abs(n.y) > 1e-6f) continue;
        const glm::vec3 facing = glm::normalize(n);
        out[{t.c.color.r, t.c.color.g, t.c.normal.y, std::round(facing.x), std::round(facing.z)}] +=
            0.5f * glm::length(n);
    }
    return out;
}

TEST(GroundLayer, StepsAreWalledAsTheStackShowedThem) {
    // A lawn (a box), a flat patch on it, a raised bed (a box), a box under a plank that ends
    // with it, a patch reaching the lawn's edge.
    const std::vector<GroundRect> rects{
        Rect(-10, 10, -10, 10, 0, true, kGrass, -1), Rect(-5, -3, -5, -3, 0.01f, false, kStripe),
        Rect(3, 5, 3, 5, 0.05f, true, kSoil, 0),     Rect(-5, -3, 3, 5, 0.02f, true, kFloor, 0),
        Rect(-5, -3, 4, 5, 0.025f, false, kPlank),   Rect(6, 8, 8, 10, 0.01f, false, kStripe)};
    const auto walls = WallAreas(BuildGround(rects));
    const auto area = [&](const glm::vec4& c, float normalY, float x, float z) {
        const auto it = walls.find({c.r, c.g, normalY, x, z});
        return it == walls.end() ? 0.0f : it->second;
    };
    struct Facing {
        float x, z;
        float lawnRunsOn;  // under the patch's edge, and under the plank's where it ends with the floor
    };
    for (const Facing& f : {Facing{1, 0, 0.045f}, {-1, 0, 0.045f}, {0, 1, 0.05f}, {0, -1, 0.04f}}) {
        SCOPED_TRACE(testing::Message() << "facing " << f.x << ", " << f.z);
        // The lawn's own sides, down to its bottom: nothing lies beside them.
        EXPECT_NEAR(area(kGrass, 0, f.x, f.z), 20.0f, 1e-3f);
        // The bed's sides and the floor box's (under the plank too), in their colours, lit as sides.
        EXPECT_NEAR(area(kSoil, 0, f.x, f.z), 2 * 0.05f, 1e-4f);
        EXPECT_NEAR(area(kFloor, 0, f.x, f.z), 2 * 0.02f, 1e-4f);
        // Where a plane's edge stood over the lawn, the lawn ran on under it, lit as its top;
        // at the lawn's own edge too, where it is seen from outside.
        EXPECT_NEAR(area(kGrass, 1, f.x, f.z), f.lawnRunsOn, 1e-4f);
    }
    // The plank's edge over the floor: the floor ran on.
    EXPECT_NEAR(area(kFloor, 1, 0, -1), 2 * 0.005f, 1e-4f);
    EXPECT_NEAR(area(kFloor, 1, 0, 1) + area(kFloor, 1, 1, 0) + area(kFloor, 1, -1, 0), 0, 1e-6f);
}

TEST(GroundLayer, TakesLevelRectanglesAlongTheWorldsAxes) {
    const auto instance = [](render::MeshKind kind, glm::vec3 size, float turnDegrees, glm::vec3 at) {
        render::MeshInstance m;
        m.mesh = kind;
        m.model = glm::translate(glm::mat4(1), at) *
                  glm::rotate(glm::mat4(1), glm::radians(turnDegrees), glm::vec3(0, 1, 0)) *
                  glm::scale(glm::mat4(1), size);
        m.color = kFloor;
        return m;
    };
    struct Case {
        const char* what;
        render::MeshInstance m;
        bool taken;
        float x0, x1, z0, z1, top;
    };
    const render::MeshKind box = render::MeshKind::Box, plane = render::MeshKind::Plane;
    const Case cases[] = {
        {"a box", instance(box, {4, 0.02f, 2}, 0, {1, 0.01f, -3}), true, -1, 3, -4, -2, 0.02f},
        {"a box a quarter turned", instance(box, {4, 0.02f, 2}, 90, {1, 0.01f, -3}), true, 0, 2, -5, -1, 0.02f},
        {"a plane", instance(plane, {4, 1, 2}, 180, {0, 0.025f, 0}), true, -2, 2, -1, 1, 0.025f},
        {"a box turned 30 degrees", instance(box, {4, 0.02f, 2}, 30, {0, 0, 0}), false, 0, 0, 0, 0, 0},
        {"a plane upside down", instance(plane, {4, -1, 2}, 0, {0, 0, 0}), false, 0, 0, 0, 0, 0},
        {"a sphere", instance(render::MeshKind::Sphere, {1, 0.1f, 1}, 0, {0, 0, 0}), false, 0, 0, 0, 0, 0},
        {"a box scaled to nothing", instance(box, {0, 0, 0}, 0, {0, 0, 0}), false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundRect r;
        ASSERT_EQ(render::AsGroundRect(c.m, &r), c.taken);
        if (!c.taken) continue;
        EXPECT_NEAR(r.x0, c.x0, 1e-3f);
        EXPECT_NEAR(r.x1, c.x1, 1e-3f);
        EXPECT_NEAR(r.z0, c.z0, 1e-3f);
        EXPECT_NEAR(r.z1, c.z1, 1e-3f);
        EXPECT_NEAR(r.top, c.top, 1e-5f);
        EXPECT_EQ(r.color, kFloor);
    }
}

}  // namespace
