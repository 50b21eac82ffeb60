// Small levels shared by the navigation tests.
#pragma once

#include "engine/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace navtest {

// A 20 x 20 ground (top at y = 0) with one 4 x 4 obstacle in the middle.
inline engine::NavBuildInput GroundWithPillar() {
    engine::NavBuildInput in;
    in.walkable.push_back({glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(10.0f, 0.5f, 10.0f)});
    in.obstacles.push_back({glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(2.0f, 1.0f, 2.0f)});
    return in;
}

inline void Build(engine::NavMesh& mesh, const engine::NavBuildInput& in) {
    const std::string err = mesh.Build(in);
    ASSERT_EQ(err, "");
    ASSERT_TRUE(mesh.IsBuilt());
}

// Whether p lies inside the box footprint (x, z) of an axis-aligned obstacle grown by margin.
inline bool InFootprint(const engine::NavBox& box, glm::vec3 p, float margin) {
    return std::abs(p.x - box.centre.x) < box.halfExtents.x + margin &&
           std::abs(p.z - box.centre.z) < box.halfExtents.z + margin;
}

}  // namespace navtest
