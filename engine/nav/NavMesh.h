// The walkable navigation mesh of a level, built from boxes, and the queries on it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

// An oriented box of level geometry (metres).
struct NavBox {
    glm::vec3 centre{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    // A box turned about the vertical axis by yawDegrees (+z toward +x).
    static NavBox FromYaw(glm::vec3 centre, glm::vec3 halfExtents, float yawDegrees);
};

// How the mesh is voxelised and which agent it is made for (metres, degrees).
struct NavBuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentRadius = 0.4f;  // walkable area is eroded by this much from walls and edges
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;   // steps up to this height are walkable
    float agentMaxSlope = 45.0f;  // degrees
    float minRegionArea = 2.0f;   // square metres; smaller walkable islands are dropped
    float maxEdgeLength = 12.0f;
    float maxSimplificationError = 1.3f;  // cells
};

// What to build: tops of walkable boxes are the ground, obstacles cut holes in it.
struct NavBuildInput {
    std::vector<NavBox> walkable;
    std::vector<NavBox> obstacles;
    NavBuildSettings settings;
};

class NavCrowd;

// A built navigation mesh. Not copyable; crowds keep a reference to it, so it must outlive them.
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh, replacing any earlier one. Returns an empty string on success, else
    // what went wrong; on failure the earlier mesh is kept. Refused while a crowd uses the mesh.
    std::string Build(const NavBuildInput& input);

    bool IsBuilt() const;
    int PolygonCount() const;
    const NavBuildSettings& Settings() const;

    // The nearest point of the mesh within maxDistance metres (3D distance) of point.
    // False when there is none; hit may be null.
    bool SamplePosition(glm::vec3 point, float maxDistance, glm::vec3* hit) const;

    // Moves from the mesh point nearest to `from` toward `to` along the surface and returns
    // where it ends up, on the surface: walls and the ground's edge stop it, sliding along them.
    // Returns `from` unchanged when no mesh lies within reach of it.
    glm::vec3 MoveAlongSurface(glm::vec3 from, glm::vec3 to) const;

    // How far MoveAlongSurface looks for the mesh around its start point (metres).
    static constexpr float kSurfaceSearchDistance = 2.0f;

    struct Impl;

private:
    friend class NavCrowd;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
