// ModelLod: coarser copies of a flat-shaded static model, for drawing it where it is small on
// screen. Each copy is the model simplified (meshoptimizer's edge collapse, keeping the edges
// between materials) as far as a given error allows, then faceted again (each face its own
// corners and normal, as the models are authored). A copy is drawn only where its error
// projects to less than half a pixel, so the picture stays the same while far fewer
// triangles reach the software renderer's setup and binning.
#pragma once

#include <cstdint>
#include <vector>

#include "render/Model.h"

namespace render {

/// One coarser copy of a model.
struct ModelLod {
    float error = 0;  // how far its surface may lie from the model's, model units
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
};

/// The copies of a static model, finest first, each with at most three quarters of the
/// triangles of the one before. None for a skinned model or one with smooth normals (its
/// faces would turn faceted).
std::vector<ModelLod> BuildLods(const ModelData& model);

/// Coarser copies of a skinned model for its lit pass, one for each error (model units, rising),
/// each kept only where it drops a quarter of the triangles of the one before: each part moved
/// by one joint alone is simplified on its own, its borders kept (so it never parts from the
/// rest, nor its colours from each other, in any pose), then faceted again; triangles on
/// blended corners are kept as they are.
std::vector<ModelLod> BuildSkinnedLods(const ModelData& model, const std::vector<float>& errors);

/// Triangles (indices into positions) of a skinned mesh's shadow copy, coarser where it can be:
/// each part moved by one joint alone (rigidJoint >= 0 at all three corners, the same joint)
/// is simplified on its own with its borders kept, so the copy strays at most maxError
/// (model units) from the mesh in every pose; triangles on blended corners are kept as they are.
std::vector<uint32_t> SimplifyRigidParts(const std::vector<glm::vec3>& positions, const std::vector<int>& rigidJoint,
                                         const std::vector<uint32_t>& indices, float maxError);

/// The coarsest copy whose error, seen at `distance` metres under `pixelsPerRadian` (the
/// view's height in pixels over its field of view, roughly), stays within `maxPixels`:
/// 0 for the model itself, i for lods[i - 1].
int PickLod(const std::vector<float>& errors, float scale, float distance, float pixelsPerRadian,
            float maxPixels = 0.5f);

}  // namespace render
