// Coarser copies of models: fewer triangles each, faceted like the model, colours kept on
// their side of a material edge, and picked only where their error is under half a pixel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "render/Model.h"
#include "render/ModelLod.h"

namespace {

using render::ModelData;
using render::ModelLod;
using render::ModelVertex;

// A flat n x n grid of quads on y = 0, red where x < 0 and blue where x > 0, faceted.
ModelData TwoColourGrid(int n) {
    ModelData m;
    const glm::vec4 red(1, 0, 0, 1), blue(0, 0, 1, 1);
    // Use an even n, so that a cell border falls exactly on x = 0. With n = 8, column 3 ends at x1
    // = -1 + 2 * 4 / 8 = 0 and is red, and column 4 starts there and is blue. An odd n would give
    // a middle column lying on both sides.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x0 = -1 + 2.0f * static_cast<float>(i) / static_cast<float>(n);
            const float x1 = -1 + 2.0f * static_cast<float>(i + 1) / static_cast<float>(n);
            const float z0 = -1 + 2.0f * static_cast<float>(j) / static_cast<float>(n);
            const float z1 = -1 + 2.0f * static_cast<float>(j + 1) / static_cast<float>(n);
            const glm::vec4 c = x1 <= 0 ? red : blue;
            const glm::vec3 q[4] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
            // Each triangle gets three vertices of its own, so neighbours share corners by
            // position but not by index. The order 0, 1, 2 turns counter-clockwise seen from
            // above, which agrees with the +y normal.
            for (int t : {0, 1, 2, 0, 2, 3}) {
                ModelVertex v{};
                v.position = q[t];
                v.normal = glm::vec3(0, 1, 0);
                v.color = c;
                // The size is read before the push, so it is the index the new vertex is about to
                // get.
                m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
                m.vertices.push_back(v);
            }
        }
    m.boundsMin = glm::vec3(-1, 0, -1);
    m.boundsMax = glm::vec3(1, 0, 1);
    return m;
}

// The ASSERT leaves only this helper, not the test that called it, so a caller carries on with its
// next check. It comes first because the loop reads indices three at a time.
void ExpectFacetedWithin(const ModelData& m, const ModelLod& lod, const std::string& what) {
    ASSERT_EQ(lod.indices.size() % 3, 0u) << what;
    for (size_t t = 0; t < lod.indices.size(); t += 3) {
        const ModelVertex& a = lod.vertices[lod.indices[t]];
        const ModelVertex& b = lod.vertices[lod.indices[t + 1]];
        const ModelVertex& c = lod.vertices[lod.indices[t + 2]];
        // A faceted triangle has the same normal on its three corners, so exact equality is wanted
        // here, not nearness.
        EXPECT_EQ(a.normal, c.normal) << what;
        EXPECT_EQ(b.normal, c.normal) << what;
        // Catches a zero normal, such as normalising a face without area could leave behind.
        EXPECT_NEAR(glm::length(c.normal), 1.0f, 1e-4f) << what;
        EXPECT_EQ(a.color, c.color) << what << ": one face, one colour";
        for (const ModelVertex* v : {&a, &b, &c}) {
            // Edge collapse only moves corners onto other corners: nothing leaves the model's box.
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(v->position, m.boundsMin - 1e-4f))) << what;
            // The slack is for rounding. On the flat grid both bounds have y = 0, so it also keeps
            // corners within 1e-4 of the plane.
            EXPECT_TRUE(glm::all(glm::lessThanEqual(v->position, m.boundsMax + 1e-4f))) << what;
        }
    }
}

TEST(ModelLod, AFlatGridCollapsesAndKeepsItsColoursApart) {
    const ModelData grid = TwoColourGrid(8);
    const std::vector<ModelLod> lods = render::BuildLods(grid);
    // An empty list would skip the loop below and pass without checking anything, so the test
    // stops here.
    ASSERT_FALSE(lods.empty()) << "a flat grid simplifies with no error at all";
    size_t before = grid.indices.size();
    for (const ModelLod& lod : lods) {
        // At most three quarters of the level before, in whole numbers: the grid has 8 * 8 * 6 =
        // 384 indices, so the first copy may have 288 at most, and a copy after one of 288 may
        // have 216.
        EXPECT_LE(lod.indices.size() * 4, before * 3);
        before = lod.indices.size();
        ExpectFacetedWithin(grid, lod, "grid");
        for (size_t t = 0; t < lod.indices.size(); t += 3) {
            // Corners on the border have x = 0 and belong to neither side, so the middle of the
            // face decides. Corners at x = 0, 0 and 0.25 give about 0.083, which is blue.
            glm::vec3 mid(0);
            for (size_t k = 0; k < 3; ++k) mid += lod.vertices[lod.indices[t + k]].position / 3.0f;
            const glm::vec4 c = lod.vertices[lod.indices[t + 2]].color;
            EXPECT_EQ(c, mid.x < 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1)) << "a face crossed the colour edge";
        }
    }
}

TEST(ModelLod, SkinnedOrSmoothModelsGetNone) {
    ModelData smooth = TwoColourGrid(4);
    // One tilted normal leaves the first triangle with unequal corner normals, and that must be
    // enough to refuse the whole model.
    smooth.vertices[0].normal = glm::normalize(glm::vec3(0.1f, 1, 0));
    EXPECT_TRUE(render::BuildLods(smooth).empty());
    ModelData skinned = TwoColourGrid(4);
    skinned.joints = {0};
    EXPECT_TRUE(render::BuildLods(skinned).empty());
}

TEST(ModelLod, ACopyIsPickedOnlyWhereItsErrorIsUnderHalfAPixel) {
    const std::vector<float> errors{0.01f, 0.04f};  // metres at scale 1
    struct Case {
        // The error in pixels is error * scale * pixels per radian / distance. At scale 2 and 80
        // m, 0.01 gives 0.25 pixel and passes while 0.04 gives 1 and does not, so level 1 is
        // expected. Level 0 is the full model and level k goes with errors[k - 1]. Distances of
        // zero and below must give the full model, although a negative one would make the quotient
        // look small.
        float scale, distance;
        int level;
    };
    // 1000 pixels a radian: 0.01 m is half a pixel at 20 m, 0.04 m at 80 m.
    for (const Case c : {Case{1, 5, 0}, Case{1, 19, 0}, Case{1, 20, 1}, Case{1, 79, 1}, Case{1, 80, 2}, Case{2, 80, 1},
                         Case{1, 0, 0}, Case{1, -3, 0}})
        EXPECT_EQ(render::PickLod(errors, c.scale, c.distance, 1000), c.level)
            << "scale " << c.scale << " at " << c.distance << " m";
    // Without copies the answer stays the model itself, however far away it is.
    EXPECT_EQ(render::PickLod({}, 1, 1000, 1000), 0);
}

// Two n x n grids side by side, the left moved by joint 0 and the right by joint 1, meeting
// along x = 0 (each with its own corners there, as a skinned mesh's are), bumped by `bump`;
// and a row of blended corners (-1) along the left grid's z = 0 edge, joined to it by a strip.
struct Skinned {
    // Runs parallel to joints: entry i of both describes corner i.
    std::vector<glm::vec3> positions;
    std::vector<int> joints;
    std::vector<uint32_t> indices;
};

// With n = 12 this makes 169 corners for each grid and 13 blended ones, and 288 + 288 + 24 = 600
// triangles. The left grid must be added first, because the strip at the end counts on its corners
// starting at index 0.
Skinned TwoPartGrid(int n, float bump) {
    Skinned s;
    const float step = 1.0f / static_cast<float>(n);
    const auto corner = [&](float x, float z, int joint) {
        // The height depends on x and z alone, so the two corners at one place on the seam get the
        // same height, up to rounding, and the surface starts out closed.
        const float y = bump * std::sin(7.0f * x + 3.0f) * std::cos(5.0f * z + 1.0f);
        s.positions.emplace_back(x, y, z);
        s.joints.push_back(joint);
    };
    const auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        for (uint32_t v : {a, b, c, a, c, d}) s.indices.push_back(v);
    };
    const auto n1 = static_cast<uint32_t>(n + 1);
    for (int joint : {0, 1}) {
        // Taken before this grid's corners are added, so it is the offset of its first one: 0 for
        // the left grid and 169 for the right when n = 12.
        const auto first = static_cast<uint32_t>(s.positions.size());
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                corner(static_cast<float>(joint) - 1 + static_cast<float>(i) * step, static_cast<float>(j) * step,
                       joint);
        const auto at = [&](int i, int j) { return first + static_cast<uint32_t>(i) * n1 + static_cast<uint32_t>(j); };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
    }
    const auto blended = static_cast<uint32_t>(s.positions.size());
    for (int i = 0; i <= n; ++i) corner(-1 + static_cast<float>(i) * step, -step, -1);
    // i * n1 is the left grid's corner in column i at z = 0. The strip uses those indices again
    // instead of adding twins, so its triangles mix rigid and blended corners.
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) quad(blended + i, i * n1, (i + 1) * n1, blended + i + 1);
    return s;
}

TEST(ModelLod, ACharactersShadowCopyCollapsesEachRigidPartAloneAndKeepsTheSeams) {
    struct Case {
        float bump, maxError;
        bool fewer;  // at most half the triangles
    };
    // A flat grid must shrink even with a tiny limit. The bumpy one must keep at least 540 of its
    // 600 triangles when the limit is far below the bumps, and halve when it is 0.3, more than
    // their full height range of 0.2.
    for (const Case c : {Case{0, 0.001f, true}, Case{0.1f, 0.0001f, false}, Case{0.1f, 0.3f, true}}) {
        const Skinned s = TwoPartGrid(12, c.bump);
        const std::vector<uint32_t> out = render::SimplifyRigidParts(s.positions, s.joints, s.indices, c.maxError);
        const std::string what = "bump " + std::to_string(c.bump) + ", error " + std::to_string(c.maxError);
        ASSERT_EQ(out.size() % 3, 0u) << what;
        if (c.fewer)
            EXPECT_LE(out.size() * 2, s.indices.size()) << what;
        else
            EXPECT_GE(out.size() * 10, s.indices.size() * 9) << what << ": nothing to drop within the error";
        using Triangle = std::array<uint32_t, 3>;
        // Corner order is kept as stored, so a triangle is found in the set below only if it comes
        // back with the same indices in the same order.
        const auto triangle = [](const std::vector<uint32_t>& list, size_t t) {
            return Triangle{list[t], list[t + 1], list[t + 2]};
        };
        std::set<Triangle> blendedIn;
        for (size_t t = 0; t < s.indices.size(); t += 3) {
            const Triangle tri = triangle(s.indices, t);
            if (s.joints[tri[0]] < 0 || s.joints[tri[1]] < 0 || s.joints[tri[2]] < 0) blendedIn.insert(tri);
        }
        std::vector<bool> used(s.positions.size(), false);
        size_t blendedOut = 0;
        for (size_t t = 0; t < out.size(); t += 3) {
            const Triangle tri = triangle(out, t);
            // Marked before the blended triangles are skipped, since they hold corners of the left
            // grid's z = 0 edge in use too.
            for (uint32_t v : tri) used[v] = true;
            if (blendedIn.count(tri)) {
                ++blendedOut;
                continue;
            }
            const int j = s.joints[tri[0]];
            EXPECT_GE(j, 0) << what << ": a new triangle on a blended corner";
            EXPECT_EQ(s.joints[tri[1]], j) << what << ": a triangle spans two joints";
            EXPECT_EQ(s.joints[tri[2]], j) << what << ": a triangle spans two joints";
        }
        EXPECT_EQ(blendedOut, blendedIn.size()) << what << ": triangles on blended corners are kept as they are";
        // The seam and the outline stay where they were, so no pose opens a gap between parts.
        for (size_t v = 0; v < s.positions.size(); ++v) {
            const glm::vec3 p = s.positions[v];
            // The tolerance is needed because a step of 1/12 is not exact in a float.
            const bool edge = std::abs(p.x) < 1e-6f || std::abs(std::abs(p.x) - 1) < 1e-6f || std::abs(p.z) < 1e-6f ||
                              std::abs(p.z - 1) < 1e-6f;
            // The blended row's ends also lie at x = -1 and x = 0, so the joint test leaves them
            // out. Seam corners are checked by index, so both twins at one place must survive.
            if (edge && s.joints[v] >= 0) {
                EXPECT_TRUE(used[v]) << what << ": corner " << v << " on a border went";
            }
        }
    }
}

// A character's lit copies: fewer triangles; each new face flat, one colour, moved by one joint
// as its corners were and turned as the model's faces are; faces on blended corners or across
// two parts kept as they were.
TEST(ModelLod, ShippedCharactersGetCoarserLitCopiesThatMoveAsTheyDid) {
    const std::filesystem::path dir = std::filesystem::path(FARM_CONTENT) / "models";
    size_t characters = 0;
    using Face = std::array<float, 9>;
    // Compares positions, not indices, because a copy has its own vertex list. The match is exact:
    // a face counts as authored only with unmoved corners in the same order.
    const auto face = [](const ModelVertex& a, const ModelVertex& b, const ModelVertex& c) {
        return Face{a.position.x, a.position.y, a.position.z, b.position.x, b.position.y,
                    b.position.z, c.position.x, c.position.y, c.position.z};
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".glb") continue;
        ModelData m;
        std::string error;
        ASSERT_TRUE(render::LoadModelFile(entry.path().string(), m, &error)) << error;
        if (!m.Skinned()) continue;
        ++characters;
        const std::string what = entry.path().filename().string();
        std::set<Face> authored;
        for (size_t t = 0; t < m.indices.size(); t += 3)
            authored.insert(face(m.vertices[m.indices[t]], m.vertices[m.indices[t + 1]], m.vertices[m.indices[t + 2]]));
        // At least one copy is demanded, not one for each of the three limits.
        const std::vector<ModelLod> lods = render::BuildSkinnedLods(m, {0.008f, 0.016f, 0.032f});
        ASSERT_FALSE(lods.empty()) << what;
        size_t before = m.indices.size();
        for (const ModelLod& lod : lods) {
            ASSERT_EQ(lod.indices.size() % 3, 0u) << what;
            EXPECT_LE(lod.indices.size() * 4, before * 3) << what;
            before = lod.indices.size();
            size_t kept = 0;
            for (size_t t = 0; t < lod.indices.size(); t += 3) {
                const ModelVertex& a = lod.vertices[lod.indices[t]];
                const ModelVertex& b = lod.vertices[lod.indices[t + 1]];
                const ModelVertex& c = lod.vertices[lod.indices[t + 2]];
                // The cross product gives the side the winding faces. A face without area gives 0
                // and fails as well, and authored faces are checked too, as this comes before they
                // are skipped.
                const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                EXPECT_GT(glm::dot(n, c.normal), 0) << what << ": a face turned about";
                // Authored faces may have differing normals, colours or joints, so the checks
                // below are for new faces only.
                if (authored.count(face(a, b, c))) {
                    ++kept;
                    continue;
                }
                EXPECT_EQ(a.normal, c.normal) << what;
                EXPECT_EQ(b.normal, c.normal) << what;
                EXPECT_EQ(a.color, c.color) << what << ": one face, one colour";
                for (const ModelVertex* v : {&a, &b, &c}) {
                    // With the whole weight on the first joint the others have no pull, so
                    // comparing joints[0] is enough.
                    EXPECT_FLOAT_EQ(v->weights[0], 1.0f) << what << ": a new face on a blended corner";
                    EXPECT_EQ(v->joints[0], c.joints[0]) << what << ": a new face spans two joints";
                }
            }
            EXPECT_GT(kept, 0u) << what;
        }
    }
    // Without this a folder holding no skinned model would pass unchecked.
    EXPECT_GT(characters, 0u);
}

TEST(ModelLod, ShippedModelsGetFewerTrianglesFacetedLikeThemselves) {
    const std::filesystem::path dir = std::filesystem::path(FARM_CONTENT) / "models";
    size_t models = 0, full = 0, coarse = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".glb") continue;
        ModelData m;
        std::string error;
        ASSERT_TRUE(render::LoadModelFile(entry.path().string(), m, &error)) << error;
        const std::vector<ModelLod> lods = render::BuildLods(m);
        size_t before = m.indices.size();
        float lastError = 0;
        // The list may be empty here, as it is for skinned models; before then stays at the
        // model's own count.
        for (const ModelLod& lod : lods) {
            EXPECT_LE(lod.indices.size() * 4, before * 3) << entry.path();
            // Equal errors are allowed, but a coarser copy may not claim a smaller one.
            EXPECT_GE(lod.error, lastError) << entry.path();
            before = lod.indices.size();
            lastError = lod.error;
            ExpectFacetedWithin(m, lod, entry.path().filename().string());
        }
        ++models;
        full += m.indices.size() / 3;
        // Holds the last copy's count by now, or the full count for a model without copies, so
        // both totals cover the same models.
        coarse += before / 3;
    }
    ASSERT_GT(models, 0u);
    std::printf("coarsest copies: %zu of %zu triangles in %zu models\n", coarse, full, models);
}

}  // namespace
