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

/// The coarsest copy whose error, seen at `distance` metres under `pixelsPerRadian` (the
/// view's height in pixels over its field of view, roughly), stays within `maxPixels`:
/// 0 for the model itself, i for lods[i - 1].
int PickLod(const std::vector<float>& errors, float scale, float distance, float pixelsPerRadian,
            float maxPixels = 0.5f);

}  // namespace render
