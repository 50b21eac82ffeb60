#include "render/GroundLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace render {

namespace {

// Edges meant to meet are placed by different sums; on a 1/1024 m grid they meet exactly.
float Snap(float v) { return std::round(v * 1024.0f) / 1024.0f; }

// Along one axis of the world (x or z) only.
bool OnAxis(const glm::vec3& c) {
    const float n = glm::length(c);
    if (!(n > 1e-6f)) return false;
    const float tiny = 1e-4f * n;
    return std::abs(c.y) <= tiny && (std::abs(c.x) <= tiny || std::abs(c.z) <= tiny);
}

struct Piece {
    int i0, i1, j0, j1;  // grid lines
    int owner;           // into rects
};

void AddTriangle(GroundMesh& out, const GroundVertex& a, GroundVertex b, GroundVertex c, const glm::vec3& front) {
    if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), front) < 0) std::swap(b, c);
    const auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.push_back(a);
    out.vertices.push_back(b);
    out.vertices.push_back(c);
    for (uint32_t k = 0; k < 3; ++k) out.indices.push_back(base + k);
}

}  // namespace

bool AsGroundRect(const MeshInstance& m, GroundRect* out) {
    if (m.mesh != MeshKind::Box && m.mesh != MeshKind::Plane) return false;
    const glm::vec3 x(m.model[0]), y(m.model[1]), z(m.model[2]), at(m.model[3]);
    if (!OnAxis(x) || !OnAxis(z)) return false;
    if (std::abs(y.x) > 1e-6f || std::abs(y.z) > 1e-6f) return false;
    // A plane shows its top only when its y points up.
    if (m.mesh == MeshKind::Plane && !(y.y > 0)) return false;
    const float hx = 0.5f * (std::abs(x.x) + std::abs(z.x));
    const float hz = 0.5f * (std::abs(x.z) + std::abs(z.z));
    if (!(hx > 0) || !(hz > 0)) return false;
    GroundRect r;
    r.x0 = Snap(at.x - hx);
    r.x1 = Snap(at.x + hx);
    r.z0 = Snap(at.z - hz);
    r.z1 = Snap(at.z + hz);
    if (!(r.x0 < r.x1) || !(r.z0 < r.z1)) return false;
    r.box = m.mesh == MeshKind::Box;
    const float half = r.box ? 0.5f * std::abs(y.y) : 0.0f;
    r.top = at.y + half;
    r.bottom = at.y - half;
    r.color = glm::clamp(m.color, glm::vec4(0), glm::vec4(1));
    *out = r;
    return true;
}

GroundMesh BuildGround(const std::vector<GroundRect>& rects) {
    GroundMesh out;
    std::vector<float> xs, zs;
    for (const GroundRect& r : rects) {
        xs.insert(xs.end(), {r.x0, r.x1});
        zs.insert(zs.end(), {r.z0, r.z1});
    }
    for (auto* v : {&xs, &zs}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    if (xs.size() < 2 || zs.size() < 2) return out;
    const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;

    // What shows in each cell of the grid of all edges: the highest rectangle over it.
    std::vector<int> owner(static_cast<size_t>(nx * nz), -1);
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            int best = -1;
            for (size_t k = 0; k < rects.size(); ++k) {
                const GroundRect& r = rects[k];
                if (r.x0 <= xs[static_cast<size_t>(i)] && xs[static_cast<size_t>(i + 1)] <= r.x1 &&
                    r.z0 <= zs[static_cast<size_t>(j)] && zs[static_cast<size_t>(j + 1)] <= r.z1 &&
                    (best < 0 || r.top > rects[static_cast<size_t>(best)].top))
                    best = static_cast<int>(k);
            }
            owner[static_cast<size_t>(j * nx + i)] = best;
        }
    const auto ownerAt = [&](int i, int j) {
        return i < 0 || j < 0 || i >= nx || j >= nz ? -1 : owner[static_cast<size_t>(j * nx + i)];
    };

    // Runs of one owner along each row, grown down the rows while the run below matches.
    std::vector<Piece> pieces;
    std::map<std::tuple<int, int, int>, size_t> open;  // (i0, i1, owner) -> piece reaching this row
    for (int j = 0; j < nz; ++j) {
        std::map<std::tuple<int, int, int>, size_t> next;
        for (int i = 0; i < nx;) {
            const int o = ownerAt(i, j);
            int e = i + 1;
            while (e < nx && ownerAt(e, j) == o) ++e;
            if (o >= 0) {
                const auto key = std::make_tuple(i, e, o);
                const auto it = open.find(key);
                if (it != open.end()) {
                    pieces[it->second].j1 = j + 1;
                    next[key] = it->second;
                } else {
                    next[key] = pieces.size();
                    pieces.push_back({i, e, j, j + 1, o});
                }
            }
            i = e;
        }
        open = std::move(next);
    }

    // Every piece's corners; a piece's sides are cut at each one lying on them.
    std::vector<char> corner(static_cast<size_t>((nx + 1) * (nz + 1)), 0);
    const auto at = [&](int i, int j) -> char& { return corner[static_cast<size_t>(j * (nx + 1) + i)]; };
    for (const Piece& p : pieces) at(p.i0, p.j0) = at(p.i1, p.j0) = at(p.i0, p.j1) = at(p.i1, p.j1) = 1;

    const auto covers = [&](const GroundRect& c, glm::ivec2 cell) {
        return c.x0 <= xs[static_cast<size_t>(cell.x)] && xs[static_cast<size_t>(cell.x + 1)] <= c.x1 &&
               c.z0 <= zs[static_cast<size_t>(cell.y)] && zs[static_cast<size_t>(cell.y + 1)] <= c.z1;
    };
    const glm::vec3 up(0, 1, 0);
    std::vector<glm::ivec2> loop;
    std::vector<const GroundRect*> boxes;
    struct Wall {
        glm::ivec2 a, b;  // grid points along the cut
        float high, low;
        glm::vec3 normal, outward;
        glm::vec4 color;
    };
    std::vector<Wall> walls;
    std::map<std::pair<int, int>, std::vector<float>> columns;  // heights of wall corners at a grid point
    for (const Piece& p : pieces) {
        const GroundRect& r = rects[static_cast<size_t>(p.owner)];
        // The outline, round the piece: along z0, up x1, back along z1, down x0.
        loop.clear();
        for (int i = p.i0; i < p.i1; ++i)
            if (at(i, p.j0)) loop.emplace_back(i, p.j0);
        for (int j = p.j0; j < p.j1; ++j)
            if (at(p.i1, j)) loop.emplace_back(p.i1, j);
        for (int i = p.i1; i > p.i0; --i)
            if (at(i, p.j1)) loop.emplace_back(i, p.j1);
        for (int j = p.j1; j > p.j0; --j)
            if (at(p.i0, j)) loop.emplace_back(p.i0, j);
        const auto place = [&](glm::ivec2 g, float y) {
            return glm::vec3(xs[static_cast<size_t>(g.x)], y, zs[static_cast<size_t>(g.y)]);
        };
        const auto corner3 = [&](glm::ivec2 g) { return GroundVertex{place(g, r.top), up, r.color}; };
        if (loop.size() == 4) {
            AddTriangle(out, corner3(loop[0]), corner3(loop[1]), corner3(loop[2]), up);
            AddTriangle(out, corner3(loop[0]), corner3(loop[2]), corner3(loop[3]), up);
        } else {
            const GroundVertex centre{
                glm::vec3(0.5f * (xs[static_cast<size_t>(p.i0)] + xs[static_cast<size_t>(p.i1)]), r.top,
                          0.5f * (zs[static_cast<size_t>(p.j0)] + zs[static_cast<size_t>(p.j1)])),
                up, r.color};
            for (size_t k = 0; k < loop.size(); ++k)
                AddTriangle(out, centre, corner3(loop[k]), corner3(loop[(k + 1) % loop.size()]), up);
        }

        // Steps down to the neighbours: walls along each cut of the outline, showing what
        // the stacked rectangles showed there: the sides of the boxes under this piece, and
        // between them the lower layer running on.
        for (size_t k = 0; k < loop.size(); ++k) {
            const glm::ivec2 a = loop[k], b = loop[(k + 1) % loop.size()];
            // The cells just inside and just outside this cut, and the way out.
            glm::ivec2 inside, outside;
            glm::vec3 outward;
            if (a.y == p.j0 && b.y == p.j0) {
                inside = {std::min(a.x, b.x), p.j0};
                outside = inside - glm::ivec2(0, 1);
                outward = {0, 0, -1};
            } else if (a.x == p.i1 && b.x == p.i1) {
                inside = {p.i1 - 1, std::min(a.y, b.y)};
                outside = inside + glm::ivec2(1, 0);
                outward = {1, 0, 0};
            } else if (a.y == p.j1 && b.y == p.j1) {
                inside = {std::min(a.x, b.x), p.j1 - 1};
                outside = inside + glm::ivec2(0, 1);
                outward = {0, 0, 1};
            } else {
                inside = {p.i0, std::min(a.y, b.y)};
                outside = inside - glm::ivec2(1, 0);
                outward = {-1, 0, 0};
            }
            const int n = ownerAt(outside.x, outside.y);
            const GroundRect* beyond = n >= 0 ? &rects[static_cast<size_t>(n)] : nullptr;
            const float floor = beyond ? beyond->top : std::numeric_limits<float>::lowest();
            if (!(floor < r.top)) continue;
            const auto wall = [&](float high, float low, const glm::vec3& normal, const glm::vec4& color) {
                if (!(low < high)) return;
                walls.push_back({a, b, high, low, normal, outward, color});
                for (const glm::ivec2 g : {a, b}) {
                    std::vector<float>& heights = columns[{g.x, g.y}];
                    heights.push_back(high);
                    heights.push_back(low);
                }
            };
            // What ran on under this piece's edge: the layer beyond, else the top of the box
            // below that ends here too (seen from outside, past the edge).
            const auto runOn = [&](float high, float low, const GroundRect* under) {
                if (beyond || under) wall(high, low, up, beyond ? beyond->color : under->color);
            };
            boxes.clear();
            for (size_t q = 0; q < rects.size(); ++q) {
                const GroundRect& c = rects[q];
                if (c.box && c.top <= r.top && c.top > floor && covers(c, inside)) boxes.push_back(&c);
            }
            std::sort(boxes.begin(), boxes.end(),
                      [](const GroundRect* u, const GroundRect* v) { return u->top > v->top; });
            float cursor = r.top;
            for (const GroundRect* c : boxes) {
                const float high = std::min(c->top, cursor), low = std::max(c->bottom, floor);
                if (!(low < high)) continue;
                runOn(cursor, high, c);
                wall(high, low, outward, c->color);
                cursor = low;
                if (!(cursor > floor)) break;
            }
            if (cursor > floor) runOn(cursor, floor, nullptr);
        }
    }

    // The walls, their upright edges cut at every height another wall's corner has there.
    for (auto& [point, heights] : columns) {
        std::sort(heights.begin(), heights.end());
        heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    }
    std::vector<GroundVertex> outline;
    for (const Wall& w : walls) {
        const auto place = [&](glm::ivec2 g, float y) {
            return GroundVertex{glm::vec3(xs[static_cast<size_t>(g.x)], y, zs[static_cast<size_t>(g.y)]), w.normal,
                                w.color};
        };
        const std::vector<float>& atA = columns[{w.a.x, w.a.y}];
        const std::vector<float>& atB = columns[{w.b.x, w.b.y}];
        // Round the wall: along its top, down b's edge, back along its foot, up a's edge.
        outline.clear();
        outline.push_back(place(w.a, w.high));
        for (auto h = atB.rbegin(); h != atB.rend(); ++h)
            if (*h <= w.high && *h >= w.low) outline.push_back(place(w.b, *h));
        for (const float h : atA)
            if (h >= w.low && h < w.high) outline.push_back(place(w.a, h));
        if (outline.size() == 4) {
            AddTriangle(out, outline[0], outline[1], outline[2], w.outward);
            AddTriangle(out, outline[0], outline[2], outline[3], w.outward);
            continue;
        }
        GroundVertex centre = outline[0];
        centre.position = 0.25f * (place(w.a, w.high).position + place(w.b, w.high).position +
                                   place(w.a, w.low).position + place(w.b, w.low).position);
        for (size_t k = 0; k < outline.size(); ++k)
            AddTriangle(out, centre, outline[k], outline[(k + 1) % outline.size()], w.outward);
    }
    return out;
}

}  // namespace render
