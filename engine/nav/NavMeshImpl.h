// Private to the nav module: the Detour objects behind NavMesh, shared with NavCrowd.
#pragma once

#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine {

// Polygon flag given to every walkable polygon; Detour's default filter rejects flag 0.
inline constexpr unsigned short kNavPolyWalkable = 1;

// A mesh point found by a nearest-point search.
struct NavPoint {
    dtPolyRef ref = 0;
    glm::vec3 position{0.0f};
};

struct NavMesh::Impl {
    NavBuildSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygonCount = 0;
    int crowdsAttached = 0;  // a rebuild would leave their dtCrowd pointing at a freed mesh
    // Where the last MoveAlongSurface ended: the next one (the same walker) mostly starts there.
    mutable dtPolyRef lastSurfacePoly = 0;

    Impl();
    ~Impl();
    void Reset();

    // The mesh point nearest to p in 3D within maxDistance; false when none. A polygon
    // likely near p (hint) only speeds the search up: the answer is the same without it.
    bool Nearest(glm::vec3 p, float maxDistance, NavPoint* out, dtPolyRef hint = 0) const;
};

}  // namespace engine
