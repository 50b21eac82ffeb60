// GroundLayer: the floor rectangles (grass, paths, the shop floor, its planks, beds) laid as
// one layer, so that no pixel of ground is shaded twice. Where rectangles overlap, the
// highest one shows; the cells each shows are merged into larger rectangles, whose sides are
// cut at every corner of their neighbours (no T-junctions: no cracks between them), and a
// step between heights gets a wall, coloured as the layer that used to run on under it (or
// as a box's side), so the picture stays as the stacked rectangles drew it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/SceneSnapshot.h"

namespace render {

/// One floor rectangle: its top face in x-z, the top's height, the bottom's (a box's; a
/// plane has none) and its colour.
struct GroundRect {
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    float top = 0, bottom = 0;
    bool box = false;
    glm::vec4 color{1};
    bool operator==(const GroundRect&) const = default;
};

/// A corner of the layer, with the light and colour of its face.
struct GroundVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;
};

struct GroundMesh {
    std::vector<GroundVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from their front
};

/// The rectangle of a box or an upward plane whose axes lie along the world's (turned by
/// quarter turns about y at most); false for anything else, which is drawn as it is.
bool AsGroundRect(const MeshInstance& m, GroundRect* out);

/// The one layer of the rectangles (earlier ones win where two of one height overlap).
GroundMesh BuildGround(const std::vector<GroundRect>& rects);

}  // namespace render
