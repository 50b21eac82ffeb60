/*
 * Generates the vertices of the primitive shapes by formula. Small helpers append triangles to a
 * vector, each shape function calls them, and BuildMesh picks the shape and its level of detail.
 * Box and Plane rely on corners listed in the right winding by hand, while the round shapes go
 * through OutTri, which corrects the winding itself. Nothing is shared between calls.
 */
#include "render/Meshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace render {

namespace {

constexpr float kPi = 3.14159265358979f;

// The normal comes from the winding, so swapping two corners turns it round. The corners must not
// lie on one line, or normalize divides by zero.
void Tri(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    out.push_back({a, n});
    out.push_back({b, n});
    out.push_back({c, n});
}

// Corners must run round the outline, because the split follows the a-c diagonal.
void Quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    Tri(out, a, b, c);
    Tri(out, a, c, d);
}

// For closed convex shapes around the origin: winds the face so it looks away from it.
void OutTri(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // a + b + c is three times the face's centre, so it points outward from the origin. A negative
    // dot product means the normal points inward, and swapping b and c turns it.
    if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0)
        Tri(out, a, c, b);
    else
        Tri(out, a, b, c);
}

void OutQuad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    OutTri(out, a, b, c);
    OutTri(out, a, c, d);
}

std::vector<MeshVertex> Box() {
    std::vector<MeshVertex> v;
    const float h = 0.5f;
    // Each face counter-clockwise seen from outside.
    Quad(v, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
    Quad(v, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h});  // -z
    Quad(v, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h});      // +x
    Quad(v, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
    Quad(v, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h});      // +y
    Quad(v, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // -y
    return v;
}

// Step 0 lies on +z and the ring turns towards +x: with 16 segments, step 4 is a quarter turn, at
// (radius, y, 0). Step `segments` comes back to step 0, apart from rounding.
glm::vec3 Ring(int i, int segments, float radius, float y) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    return {radius * std::sin(a), y, radius * std::cos(a)};
}

// Each segment adds two side triangles and one in each cap, so 16 segments make 64 triangles, or
// 192 vertices.
std::vector<MeshVertex> Cylinder(int segments) {
    std::vector<MeshVertex> v;
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 b0 = Ring(i, segments, 0.5f, -0.5f), b1 = Ring(i + 1, segments, 0.5f, -0.5f);
        const glm::vec3 t0 = Ring(i, segments, 0.5f, 0.5f), t1 = Ring(i + 1, segments, 0.5f, 0.5f);
        OutQuad(v, b0, b1, t1, t0);
        OutTri(v, {0, 0.5f, 0}, t0, t1);
        OutTri(v, {0, -0.5f, 0}, b1, b0);
    }
    return v;
}

std::vector<MeshVertex> Cone(int segments) {
    std::vector<MeshVertex> v;
    for (int i = 0; i < segments; ++i) {
        const glm::vec3 b0 = Ring(i, segments, 0.5f, -0.5f), b1 = Ring(i + 1, segments, 0.5f, -0.5f);
        OutTri(v, b0, b1, {0, 0.5f, 0});
        OutTri(v, {0, -0.5f, 0}, b1, b0);
    }
    return v;
}

// An icosahedron split once: eighty faces, round enough for fruit at game distance and
// light on the vertex stage of a software renderer.
std::vector<MeshVertex> Sphere(int subdivisions) {
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<glm::vec3> p = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& q : p) q = glm::normalize(q);
    std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Each pass cuts every face into four: 20 faces become 80 after one pass.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            // The smaller index goes first, so the two faces that share an edge find the same
            // midpoint.
            const auto key = std::minmax(a, b);
            if (auto it = mid.find(key); it != mid.end()) return it->second;
            // Normalizing pushes the midpoint out onto the unit sphere; without it the faces would
            // stay flat.
            p.push_back(glm::normalize(p[static_cast<size_t>(a)] + p[static_cast<size_t>(b)]));
            const int i = static_cast<int>(p.size()) - 1;
            mid.emplace(key, i);
            return i;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    std::vector<MeshVertex> v;
    for (const auto& f : faces) {
        const glm::vec3 a = p[static_cast<size_t>(f[0])] * 0.5f, b = p[static_cast<size_t>(f[1])] * 0.5f,
                        c = p[static_cast<size_t>(f[2])] * 0.5f;
        OutTri(v, a, b, c);
    }
    return v;
}

// Uses Quad because the origin lies in this plane, where OutTri's test gives 0 and cannot tell up
// from down.
std::vector<MeshVertex> Plane() {
    std::vector<MeshVertex> v;
    Quad(v, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
    return v;
}

}  // namespace

std::vector<MeshVertex> BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
            return Box();
        case MeshKind::Cylinder:
            return Cylinder(16);
        case MeshKind::Sphere:
            return Sphere(1);
        case MeshKind::Cone:
            return Cone(16);
        case MeshKind::Plane:
            return Plane();
    }
    // Reached only by a value outside the enum, which gives an empty list.
    return {};
}

}  // namespace render
