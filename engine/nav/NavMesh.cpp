/*
 * Turns oriented boxes into a single-tile Detour navigation mesh through Recast, then answers
 * nearest-point and surface-movement queries on it. Build checks the settings and boxes, converts
 * them to triangles, runs the voxel, region, contour and polygon steps in order, and hands the
 * finished mesh and query to the shared Impl only once everything has succeeded. Nearest is the
 * common search beneath SamplePosition and MoveAlongSurface, and the latter remembers its last
 * polygon in Impl to shorten the next search. Before a successful Build there is no query object,
 * so sampling returns false and surface moves return their starting point. Attached crowds block a
 * rebuild, because it would free the mesh they use.
 */
#include "engine/nav/NavMesh.h"

#include "engine/nav/NavMeshImpl.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Keeps Recast's error messages so a failed build can say why.
class BuildContext final : public rcContext {
public:
    // Passing false switches off both logging and timers in the base class; logging alone is
    // turned back on, since doLog is never reached without it.
    BuildContext() : rcContext(false) { enableLog(true); }
    std::string errors;

protected:
    // Several errors may arrive during one build, so they are joined with "; " and later appended
    // to the failing step's name by the fail lambda in Build.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) {
            return;
        }
        if (!errors.empty()) {
            errors += "; ";
        }
        errors.append(msg, static_cast<size_t>(len));
    }
};

// Owners of Recast's intermediate results, freed on every exit path.
struct RecastDeleter {
    // One overload per Recast type lets a single deleter serve every RecastPtr, with the pointer's
    // type choosing the matching free function.
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Triangle soup of boxes in the form Recast rasterises.
struct TriangleSoup {
    // Flat x, y, z triples, while tris holds three vertex indices per triangle; both counts below
    // divide by 3 for that reason.
    std::vector<float> verts;
    std::vector<int> tris;
    // The bounds start inverted so that the first corner added replaces both. They mean nothing
    // until AddBox has run at least once.
    glm::vec3 min{FLT_MAX};
    glm::vec3 max{-FLT_MAX};

    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(glm::vec3 v) {
    // A float printed with %g takes at most 12 characters, as in -1.17549e-38, so three of them
    // with brackets and separators fit easily.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

// Returns an empty string when the box is usable, otherwise a message naming its kind and index.
// Ground may be flat (half height 0) because its top face alone can carry agents; obstacles need
// real volume.
std::string CheckBox(const NavBox& box, const char* kind, size_t index, bool flatAllowed) {
    const std::string name = std::string(kind) + " box " + std::to_string(index);
    const glm::vec4 q(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w);
    // Non-finite values are caught first, because NaN makes every later comparison false and the
    // zero-length test would let it through.
    if (!Finite(box.centre) || !Finite(box.halfExtents) || !std::isfinite(glm::length(q))) {
        return name + " has a non-finite value";
    }
    if (glm::length(q) < 1e-6f) {
        return name + " has a zero rotation quaternion";
    }
    const glm::vec3 h = box.halfExtents;
    const bool ok = h.x > 0.0f && h.z > 0.0f && (flatAllowed ? h.y >= 0.0f : h.y > 0.0f);
    if (!ok) {
        return name + " is degenerate: half extents " + Describe(h);
    }
    return {};
}

// Appends 8 corners and up to 12 triangles, and grows the soup's bounds. The box must have passed
// CheckBox, since the rotation is normalised here and flat sides are dropped without a message.
void AddBox(const NavBox& box, TriangleSoup& soup) {
    const glm::quat rot = glm::normalize(box.rotation);
    const int base = soup.VertexCount();
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        corners[i] = box.centre + rot * (sign * box.halfExtents);
        soup.verts.insert(soup.verts.end(), {corners[i].x, corners[i].y, corners[i].z});
        soup.min = glm::min(soup.min, corners[i]);
        soup.max = glm::max(soup.max, corners[i]);
    }
    // Corner i has bit k set when it lies on the + side of axis k; a face fixes one bit.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // The other two axes span the face. For the top face (axis 1, side 1) a is 4, b is 1
            // and fixed is 2, giving the corner loop 2, 6, 7, 3; the two triangles are then 2-6-7
            // and 2-7-3.
            const int a = 1 << ((axis + 1) % 3);
            const int b = 1 << ((axis + 2) % 3);
            const int fixed = side ? 1 << axis : 0;
            const int quad[4] = {fixed, fixed | a, fixed | a | b, fixed | b};
            glm::vec3 outward(0.0f);
            outward[axis] = side ? 1.0f : -1.0f;
            outward = rot * outward;
            for (int t = 0; t < 2; ++t) {
                int i0 = quad[0];
                int i1 = quad[t + 1];
                int i2 = quad[t + 2];
                const glm::vec3 n = glm::cross(corners[i1] - corners[i0], corners[i2] - corners[i0]);
                // The cross product's length is twice the triangle's area, so this drops triangles
                // whose edges collapse. It also keeps the winding test below away from normals
                // with no usable direction.
                if (glm::dot(n, n) < 1e-12f) {
                    continue;  // a flat box has no sides
                }
                // Recast takes the normal from the winding; it must face out of the box.
                if (glm::dot(n, outward) < 0.0f) {
                    std::swap(i1, i2);
                }
                soup.tris.insert(soup.tris.end(), {base + i0, base + i1, base + i2});
            }
        }
    }
}

std::string CheckSettings(const NavBuildSettings& s) {
    const float values[] = {s.cellSize,      s.cellHeight,    s.agentRadius,   s.agentHeight,           s.agentMaxClimb,
                            s.agentMaxSlope, s.minRegionArea, s.maxEdgeLength, s.maxSimplificationError};
    // This has to come before the range checks: NaN would pass each "less than" test below and
    // reach the divisions in Build.
    for (float v : values) {
        if (!std::isfinite(v)) {
            return "navigation settings contain a non-finite value";
        }
    }
    if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f) {
        return "navigation cell size and cell height must be positive";
    }
    if (s.agentHeight <= 0.0f || s.agentRadius < 0.0f || s.agentMaxClimb < 0.0f) {
        return "navigation agent height must be positive, radius and climb not negative";
    }
    if (s.agentMaxSlope < 0.0f || s.agentMaxSlope >= 90.0f) {
        return "navigation agent max slope must be in [0, 90) degrees";
    }
    if (s.minRegionArea < 0.0f || s.maxEdgeLength < 0.0f || s.maxSimplificationError < 0.0f) {
        return "navigation region area, edge length and simplification error must not be negative";
    }
    return {};
}

// Keeps the polygon nearest to a point, in 3D, among those a box query touches.
class NearestPolyQuery final : public dtPolyQuery {
public:
    // Keeps the pointer to centre rather than a copy, so the array must outlive this object; in
    // Nearest both are locals of the same call.
    NearestPolyQuery(const dtNavMeshQuery& query, const float* centre) : query_(query), centre_(centre) {}

    // Detour may deliver the polygons in several batches, so the best result lives in members and
    // carries over between calls. On equal distances the first polygon seen wins.
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], centre_, closest, nullptr))) {
                continue;
            }
            const float d = dtVdistSqr(centre_, closest);
            if (d < bestDistSqr) {
                bestDistSqr = d;
                bestRef = refs[i];
                dtVcopy(bestPoint, closest);
            }
        }
    }

    // Zero is Detour's null reference, so it doubles as "nothing found".
    dtPolyRef bestRef = 0;
    float bestDistSqr = FLT_MAX;
    float bestPoint[3] = {0.0f, 0.0f, 0.0f};

private:
    const dtNavMeshQuery& query_;
    const float* centre_;
};

}  // namespace

// Yaw turns about +Y by the right-hand rule: 90 degrees takes the box's +X side to -Z.
NavBox NavBox::FromYaw(glm::vec3 centre, glm::vec3 halfExtents, float yawDegrees) {
    return NavBox{centre, halfExtents, glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f))};
}

// The filter passes only polygons carrying this flag, so the flags Build writes decide what
// queries can see.
NavMesh::Impl::Impl() { filter.setIncludeFlags(kNavPolyWalkable); }

NavMesh::Impl::~Impl() { Reset(); }

// The query refers to the mesh, so it is freed first. Both pointers may be null, as on the first
// Build. The remembered polygon is cleared because its reference belongs to the mesh being freed;
// settings and the crowd count stay.
void NavMesh::Impl::Reset() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygonCount = 0;
    lastSurfacePoly = 0;
}

// Finds the closest surface point within maxDistance in 3D, writing out only on success. The hint
// affects speed, not the result: a null or no longer valid reference just means starting with the
// normal box.
bool NavMesh::Impl::Nearest(glm::vec3 p, float maxDistance, NavPoint* out, dtPolyRef hint) const {
    // Written as !(maxDistance >= 0) so that NaN is refused along with negative values.
    if (!query || !Finite(p) || !(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) {
        return false;
    }
    const float centre[3] = {p.x, p.y, p.z};
    // Start small and widen: a hit no farther than the box half size is the true nearest,
    // since anything nearer would lie inside the box too.
    float reach = std::min(1.0f, maxDistance);
    // A polygon near p bounds the answer, so the first box need only reach that far: it holds
    // every polygon as near, in the same order, so the same one wins (just fewer are tested).
    float hinted[3];
    if (hint && dtStatusSucceed(query->closestPointOnPoly(hint, centre, hinted, nullptr))) {
        const float d = std::sqrt(dtVdistSqr(centre, hinted));
        // The small margin keeps the hinted polygon inside the box despite rounding. With the hint
        // 0.5 m away, the first box reaches 0.5015 m instead of 1 m.
        if (d < reach) reach = std::max(d * 1.001f + 1e-3f, 1e-3f);
    }
    for (;;) {
        const float half[3] = {reach, reach, reach};
        NearestPolyQuery nearest(*query, centre);
        query->queryPolygons(centre, half, &filter, &nearest);
        const float maxSqr = maxDistance * maxDistance;
        // A box also holds points beyond its half size, towards the corners. With reach 1, a hit
        // at 1.2 m is not accepted yet, because something at 1.1 m could lie just outside a face;
        // the search widens first. At the last reach no wider box follows, so the hit is taken and
        // measured against maxDistance.
        if (nearest.bestRef && (nearest.bestDistSqr <= reach * reach || reach >= maxDistance)) {
            if (nearest.bestDistSqr > maxSqr) {
                return false;
            }
            if (out) {
                out->ref = nearest.bestRef;
                out->position = glm::vec3(nearest.bestPoint[0], nearest.bestPoint[1], nearest.bestPoint[2]);
            }
            return true;
        }
        if (reach >= maxDistance) {
            return false;
        }
        // For a maxDistance of 10 the boxes reach 1, 4 and then 10 m.
        reach = std::min(reach * 4.0f, maxDistance);
    }
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}

NavMesh::~NavMesh() {
    // A crowd still holding this mesh would be left with a dangling pointer.
    assert(impl_->crowdsAttached == 0);
}

bool NavMesh::IsBuilt() const { return impl_->mesh != nullptr; }

int NavMesh::PolygonCount() const { return impl_->polygonCount; }

const NavBuildSettings& NavMesh::Settings() const { return impl_->settings; }

// Returns an empty string on success, otherwise the reason. Everything is built in locals, so a
// failure at any step leaves the previous mesh and its settings in place.
std::string NavMesh::Build(const NavBuildInput& input) {
    if (impl_->crowdsAttached > 0) {
        return "navigation mesh is in use by a crowd; destroy the crowd before rebuilding";
    }
    const NavBuildSettings& s = input.settings;
    if (std::string err = CheckSettings(s); !err.empty()) {
        return err;
    }
    if (input.walkable.empty()) {
        return "navigation build has no walkable boxes";
    }

    TriangleSoup ground;
    for (size_t i = 0; i < input.walkable.size(); ++i) {
        if (std::string err = CheckBox(input.walkable[i], "walkable", i, true); !err.empty()) {
            return err;
        }
        AddBox(input.walkable[i], ground);
    }
    TriangleSoup blockers;
    for (size_t i = 0; i < input.obstacles.size(); ++i) {
        if (std::string err = CheckBox(input.obstacles[i], "obstacle", i, false); !err.empty()) {
            return err;
        }
        AddBox(input.obstacles[i], blockers);
    }

    // Only the ground's extent matters; headroom above it lets obstacles block the agent's height.
    // Recast puts a surface at the top of the cell it falls in, up to a cell height above it.
    // Placing the grid so the main ground's top lies just under a cell boundary puts the mesh
    // on it; other heights stay within a cell height above their surface.
    const NavBox* main = &input.walkable[0];
    // Size is the footprint in the box's own axes: half extents 5 x 5 (25) beat 20 x 1 (20). On a
    // tie the earlier box stays.
    for (const NavBox& box : input.walkable) {
        if (box.halfExtents.x * box.halfExtents.z > main->halfExtents.x * main->halfExtents.z) {
            main = &box;
        }
    }
    const float mainTop =
        main->centre.y + (glm::normalize(main->rotation) * glm::vec3(0.0f, main->halfExtents.y, 0.0f)).y;
    // The two extra cells put the grid floor below the lowest ground corner. With a cell height of
    // 0.25, the main top at 0 and the lowest corner at -1, cellsBelow is 6 and floorY is -1.495.
    // The top then sits 5.98 cells up and is rounded to 6, only 0.005 above the real surface.
    const float cellsBelow = std::floor((mainTop - ground.min.y) / s.cellHeight) + 2.0f;
    const float floorY = mainTop - cellsBelow * s.cellHeight + 0.02f * s.cellHeight;
    float bmin[3] = {ground.min.x, floorY, ground.min.z};
    float bmax[3] = {ground.max.x, ground.max.y + s.agentHeight, ground.max.z};
    int width = 0;
    int height = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &width, &height);
    constexpr int kMaxCells = 4096;
    if (width < 1 || height < 1 || width > kMaxCells || height > kMaxCells) {
        return "walkable area of " + std::to_string(width) + " x " + std::to_string(height) +
               " cells is out of range (at most " + std::to_string(kMaxCells) + " per side); raise the cell size";
    }

    // Each rounding errs towards the stricter agent. With cells 0.3 wide and high, a height of 2.0
    // becomes 7 cells, a climb of 0.4 becomes 1 and a radius of 0.4 becomes 2.
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    const int minRegion = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    const int mergeRegion = 400;  // cells; only affects how the area is split into polygons
    // Lengths below one cell truncate to 0, which leaves wall edges unsplit.
    const int maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    const float detailSampleDist = s.cellSize * 6.0f;
    const float detailSampleMaxError = s.cellHeight;

    BuildContext ctx;
    auto fail = [&ctx](const char* step) {
        std::string msg = std::string("navigation build failed at ") + step;
        if (!ctx.errors.empty()) {
            msg += ": " + ctx.errors;
        }
        return msg;
    };

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, s.cellSize, s.cellHeight)) {
        return fail("heightfield");
    }
    std::vector<unsigned char> groundAreas(static_cast<size_t>(ground.TriangleCount()), RC_NULL_AREA);
    // Only triangles whose normal points up within the slope limit are marked, so box sides and
    // undersides stay RC_NULL_AREA. This relies on the outward winding set in AddBox.
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, ground.verts.data(), ground.VertexCount(), ground.tris.data(),
                            ground.TriangleCount(), groundAreas.data());
    // Where spans in a column merge, tops within walkableClimb cells keep the walkable mark, so a
    // box's unwalkable underside does not erase its top.
    if (!rcRasterizeTriangles(&ctx, ground.verts.data(), ground.VertexCount(), ground.tris.data(), groundAreas.data(),
                              ground.TriangleCount(), *solid, walkableClimb)) {
        return fail("rasterising the ground");
    }
    // Obstacles must follow the ground, because marks are settled as each new span merges into
    // those already in the column.
    if (blockers.TriangleCount() > 0) {
        // A merge threshold of 0: an obstacle poking out above the ground stays unwalkable
        // however low it is; otherwise obstacles below the climb height would not cut the mesh.
        std::vector<unsigned char> blockerAreas(static_cast<size_t>(blockers.TriangleCount()), RC_NULL_AREA);
        if (!rcRasterizeTriangles(&ctx, blockers.verts.data(), blockers.VertexCount(), blockers.tris.data(),
                                  blockerAreas.data(), blockers.TriangleCount(), *solid, 0)) {
            return fail("rasterising the obstacles");
        }
    }
    // Both filters need the obstacles already in the heightfield. The first removes cells beside a
    // drop greater than the climb, the second those with too little headroom, such as ground under
    // an obstacle hanging 1.5 m up when the agent is 2 m tall.
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf)) {
        return fail("compacting the heightfield");
    }
    // The compact form holds its own data, so the larger heightfield can be released before the
    // remaining steps allocate theirs.
    solid.reset();
    // Pulling the area in by the radius lets later queries treat the agent as a point: its centre
    // may touch the mesh edge while its body stays clear of walls.
    if (!rcErodeWalkableArea(&ctx, walkableRadius, *chf)) {
        return fail("eroding by the agent radius");
    }
    // The region split reads the distance field, so the order is fixed. The border size is 0
    // because the whole area is one tile.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, minRegion, mergeRegion)) {
        return fail("building regions");
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, s.maxSimplificationError, maxEdgeLen, *contours, RC_CONTOUR_TESS_WALL_EDGES)) {
        return fail("building contours");
    }
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *pmesh)) {
        return fail("building polygons");
    }
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, detailSampleDist, detailSampleMaxError, *dmesh)) {
        return fail("building the detail mesh");
    }
    // An empty polygon mesh is not an error to Recast, but Detour would refuse it below with a
    // misleading message about size.
    if (pmesh->npolys == 0) {
        return "navigation build left no walkable area (ground too small for the agent radius, too steep, "
               "or covered by obstacles)";
    }
    // Polygons left with flag 0 are rejected by the Impl filter and so are invisible to its
    // queries.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kNavPolyWalkable : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these in world units, unlike the cell counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = s.cellSize;
    params.ch = s.cellHeight;
    // The tree speeds up box queries, which Nearest issues on every search.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        return "navigation build failed at creating Detour data (too many vertices or polygons for one tile)";
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA a successful init makes the mesh owner of data, so the query failure
    // path below frees the mesh and must not free data again.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFreeNavMesh(mesh);
        dtFree(data);
        return "navigation build failed at initialising the Detour mesh";
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return "navigation build failed at initialising the mesh query";
    }

    // Nothing can fail from here on, so the old mesh is dropped only now.
    impl_->Reset();
    impl_->mesh = mesh;
    impl_->query = query;
    impl_->polygonCount = pmesh->npolys;
    impl_->settings = s;
    return {};
}

// Passing a null hit just asks whether the mesh is near; hit is left untouched on failure.
bool NavMesh::SamplePosition(glm::vec3 point, float maxDistance, glm::vec3* hit) const {
    NavPoint found;
    if (!impl_->Nearest(point, maxDistance, &found)) {
        return false;
    }
    if (hit) {
        *hit = found.position;
    }
    return true;
}

// Walks from the mesh point nearest to from towards to, sliding along mesh edges instead of
// crossing them. Returns from unchanged when to is not finite or no mesh is near, and the snapped
// start when the walk itself fails.
glm::vec3 NavMesh::MoveAlongSurface(glm::vec3 from, glm::vec3 to) const {
    NavPoint start;
    if (!Finite(to) || !impl_->Nearest(from, kSurfaceSearchDistance, &start, impl_->lastSurfacePoly)) {
        return from;
    }
    const float startPos[3] = {start.position.x, start.position.y, start.position.z};
    const float endPos[3] = {to.x, to.y, to.z};
    float result[3];
    dtPolyRef visited[64];
    int visitedCount = 0;
    if (dtStatusFailed(impl_->query->moveAlongSurface(start.ref, startPos, endPos, &impl_->filter, result, visited,
                                                      &visitedCount, 64)) ||
        visitedCount == 0) {
        return start.position;
    }
    // The next call probably starts where this one ended, so its last polygon becomes the hint for
    // Nearest. This changes Impl even though the method is const.
    impl_->lastSurfacePoly = visited[visitedCount - 1];
    // The move is planar; put the end point back on the surface of the polygon it stopped in.
    float onSurface[3];
    // If the height lookup fails, the planar result is still used, with the starting height.
    if (dtStatusFailed(impl_->query->closestPointOnPoly(visited[visitedCount - 1], result, onSurface, nullptr))) {
        return glm::vec3(result[0], start.position.y, result[2]);
    }
    return glm::vec3(onSurface[0], onSurface[1], onSurface[2]);
}

}  // namespace engine
