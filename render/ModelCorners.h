// ModelCorners: a model's lit copy with corners shared between its faces. The lit shaders
// take a face's light and colour from its last corner (flat), so only that corner must carry
// the face's own normal and colour; the others only need to be in the right place. Sharing
// them shades far fewer vertices on a software renderer, with the same picture.
#pragma once

#include <cstdint>
#include <vector>

#include "render/Model.h"

namespace render {

struct SharedCorners {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;
};

/// The same triangles, in the same order and winding, with corners shared where that keeps
/// every face's picture: each triangle's corners sit where its own did (and, skinned, move
/// with the same joints; water, with the water), and its last corner carries the normal, colour and role of its own
/// last corner. A static triangle may start at another corner to end on one it can share
/// (its last corner then carries those attributes instead); a skinned one keeps its order,
/// since its last corner's joints also turn its normal.
SharedCorners ShareCorners(const std::vector<ModelVertex>& vertices, const std::vector<uint32_t>& indices,
                           bool skinned);

}  // namespace render
