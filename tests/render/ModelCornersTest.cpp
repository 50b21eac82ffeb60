// Shared corners: every face drawn where it was, wound as it was, lit and coloured by its
// own last corner, with fewer vertices to shade.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/Model.h"
#include "render/ModelCorners.h"
#include "render/ModelLod.h"

namespace {

using render::ModelData;
using render::ModelVertex;
using render::SharedCorners;

bool SamePlace(const ModelVertex& a, const ModelVertex& b) {
    return a.position == b.position && a.joints == b.joints && a.weights == b.weights &&
           (a.role >= 6) == (b.role >= 6);  // water moves its corners
}

bool SameFace(const ModelVertex& a, const ModelVertex& b) {
    return a.normal == b.normal && a.color == b.color && a.role == b.role;
}

// Each triangle has its own corners' places in its own turn (a skinned one from its own first
// corner), and its last corner the attributes of its own last one.
void ExpectSamePicture(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices,
                       const SharedCorners& s, bool skinned, const std::string& what) {
    ASSERT_EQ(s.indices.size(), indices.size()) << what;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const ModelVertex* own[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
        const ModelVertex* now[3] = {&s.vertices.at(s.indices[t]), &s.vertices.at(s.indices[t + 1]),
                                     &s.vertices.at(s.indices[t + 2])};
        int turn = -1;
        for (int r = 0; r < (skinned ? 1 : 3) && turn < 0; ++r)
            if (SamePlace(*now[0], *own[r]) && SamePlace(*now[1], *own[(r + 1) % 3]) &&
                SamePlace(*now[2], *own[(r + 2) % 3]))
                turn = r;
        ASSERT_GE(turn, 0) << what << ": triangle " << t / 3 << " moved or turned over";
        ASSERT_TRUE(SameFace(*now[2], *own[2])) << what << ": triangle " << t / 3 << " lit or coloured otherwise";
    }
}

// A flat n x n grid of quads on y = 0, red where x < 0 and blue where x > 0, faceted.
ModelData TwoColourGrid(int n) {
    ModelData m;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const auto at = [n](int k) { return -1 + 2.0f * static_cast<float>(k) / static_cast<float>(n); };
            const glm::vec4 c = at(i + 1) <= 0 ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1);
            const glm::vec3 q[4] = {
                {at(i), 0, at(j)}, {at(i), 0, at(j + 1)}, {at(i + 1), 0, at(j + 1)}, {at(i + 1), 0, at(j)}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                ModelVertex v{};
                v.position = q[k];
                v.normal = glm::vec3(0, 1, 0);
                v.color = c;
                m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
                m.vertices.push_back(v);
            }
        }
    return m;
}

TEST(ModelCorners, AGridSharesItsCornersAndKeepsItsColoursApart) {
    const ModelData grid = TwoColourGrid(8);
    for (bool skinned : {false, true}) {
        const SharedCorners s = render::ShareCorners(grid.vertices, grid.indices, skinned);
        ExpectSamePicture(grid.vertices, grid.indices, s, skinned, skinned ? "skinned grid" : "grid");
        // 81 grid points, the middle column twice (one red, one blue corner); no more than that
        // for a static grid, and a skinned one still far under its 384 corners.
        if (!skinned) {
            EXPECT_LE(s.vertices.size(), 81u + 9u);
        }
        EXPECT_LT(s.vertices.size(), grid.vertices.size() / 2) << (skinned ? "skinned" : "static");
    }
}

TEST(ModelCorners, ShippedModelsAndTheirCopiesKeepTheirPictureWithFewerVertices) {
    const std::filesystem::path dir = std::filesystem::path(FARM_CONTENT) / "models";
    size_t before = 0, after = 0, models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".glb") continue;
        ModelData m;
        std::string error;
        ASSERT_TRUE(render::LoadModelFile(entry.path().string(), m, &error)) << error;
        const std::string name = entry.path().filename().string();
        const SharedCorners s = render::ShareCorners(m.vertices, m.indices, m.Skinned());
        ExpectSamePicture(m.vertices, m.indices, s, m.Skinned(), name);
        EXPECT_LE(s.vertices.size(), m.vertices.size()) << name;
        before += m.vertices.size();
        after += s.vertices.size();
        for (const render::ModelLod& lod : render::BuildLods(m))
            ExpectSamePicture(lod.vertices, lod.indices, render::ShareCorners(lod.vertices, lod.indices, false), false,
                              name + " (copy)");
        ++models;
    }
    ASSERT_GT(models, 0u);
    std::printf("vertices shaded: %zu of %zu in %zu models\n", after, before, models);
    EXPECT_LT(after * 3, before * 2);  // about 0.58 today
}

}  // namespace
