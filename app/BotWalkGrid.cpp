#include "app/BotWalkGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"

namespace app::bot {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDiagonal = 1.41421356f;
constexpr float kDiagonalExtra = 0.41421356f;  // what a diagonal step adds to a straight one
constexpr int kSearchRadius = 24;              // cells looked through for a free one near a point
constexpr float kStraightStep = 0.1f;          // metres between the checks of a straight leg
constexpr float kAvoidedForLegs = 4.0f;        // a straightened leg never crosses a cost above this
constexpr float kAreaSlack = 0.3f;             // metres round a cost area that count as inside it
constexpr size_t kAreasKept = 256;             // footprints whose cells are remembered

// The eight steps from a cell, straight ones first.
constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
constexpr int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};

// The search's estimate is the octile distance weighted a little: a walk it finds may be up to
// this much longer than the shortest, and where the way bends round shelves and stations it
// looks at a quarter of the cells (an hour of play: 168 thousand instead of 692).
constexpr float kGreed = 1.15f;

/// The octile distance of a cell offset (the least steps there with no costs), weighted.
float Heuristic(int ddx, int ddz) {
    const float x = std::abs(static_cast<float>(ddx)), z = std::abs(static_cast<float>(ddz));
    return kGreed * (std::max(x, z) + kDiagonalExtra * std::min(x, z));
}

}  // namespace

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }
float FlatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(Flat(a) - Flat(b)); }

bool Footprint::Contains(glm::vec2 p, float margin) const {
    const glm::vec2 d = p - centre;
    return std::abs(glm::dot(d, axisX)) <= half.x + margin && std::abs(glm::dot(d, axisZ)) <= half.y + margin;
}

Footprint FootprintOf(const engine::Transform& t, glm::vec3 size, glm::vec3 center) {
    Footprint f;
    const glm::vec3 c = t.TransformPoint(center);
    const glm::vec3 half = glm::abs(size * t.lossyScale()) * 0.5f;
    const glm::quat r = t.rotation();
    glm::vec3 ax = r * glm::vec3(1, 0, 0), az = r * glm::vec3(0, 0, 1);
    f.centre = Flat(c);
    f.half = {half.x, half.z};
    if (glm::length(Flat(ax)) > 1e-4f) f.axisX = glm::normalize(Flat(ax));
    if (glm::length(Flat(az)) > 1e-4f) f.axisZ = glm::normalize(Flat(az));
    f.yMin = c.y - half.y;
    f.yMax = c.y + half.y;
    return f;
}

bool ColliderFootprint(const engine::GameObject* o, Footprint& out) {
    if (!o) return false;
    auto* box = o->GetComponentInChildren<engine::BoxCollider>(true);
    if (!box) return false;
    out = FootprintOf(box->transform(), box->size, box->center);
    return true;
}

// ---- building ---------------------------------------------------------------------------

void WalkGrid::Build(const std::vector<Footprint>& ground, const std::vector<Footprint>& obstacles,
                     const engine::NavService* nav) {
    if (ground.empty()) return;
    glm::vec2 lo(kInf), hi(-kInf);
    for (const Footprint& g : ground) {
        const float r = glm::length(g.half);
        lo = glm::min(lo, g.centre - r);
        hi = glm::max(hi, g.centre + r);
    }
    origin_ = lo;
    // The cells of areas belong to the old cells; every new cell costs 1 until a plan sets costs.
    costed_.clear();
    lastAreas_.clear();
    areaCells_.clear();
    w_ = static_cast<int>(std::ceil((hi.x - lo.x) / kCell));
    h_ = static_cast<int>(std::ceil((hi.y - lo.y) / kCell));
    MarkGround(ground, obstacles);
    if (nav && nav->HasMesh()) TrimToMesh(*nav);
    MarkMoves();
    cost_.assign(blocked_.size(), 1.0f);
}

// The ground never changes once built, so each cell's steps are worked out once: onto free
// cells only, and no corner cutting (a diagonal step needs both cells beside it free).
void WalkGrid::MarkMoves() {
    moves_.assign(blocked_.size(), 0);
    for (int z = 0; z < h_; ++z)
        for (int x = 0; x < w_; ++x) {
            if (blocked_[Index(x, z)]) continue;
            uint8_t m = 0;
            for (int k = 0; k < 8; ++k) {
                const int nx = x + kDx[k], nz = z + kDz[k];
                if (!InGrid({nx, nz}) || blocked_[Index(nx, nz)]) continue;
                if (k >= 4 && (blocked_[Index(nx, z)] || blocked_[Index(x, nz)])) continue;
                m = static_cast<uint8_t>(m | (1u << k));
            }
            moves_[Index(x, z)] = m;
        }
}

void WalkGrid::MarkGround(const std::vector<Footprint>& ground, const std::vector<Footprint>& obstacles) {
    blocked_.assign(static_cast<size_t>(w_) * h_, 1);
    for (int z = 0; z < h_; ++z)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 p = CentreOf(x, z);
            bool ok = false;
            for (const Footprint& g : ground)
                if (g.Contains(p, -kMargin)) ok = true;
            for (const Footprint& ob : obstacles)
                if (ok && ob.Contains(p, kMargin)) ok = false;
            blocked_[Index(x, z)] = ok ? 0 : 1;
        }
}

// The navigation mesh the player slides along has the last word, one cell to spare: a walk
// grazing its edges can catch on a corner.
void WalkGrid::TrimToMesh(const engine::NavService& nav) {
    std::vector<uint8_t> onMesh(blocked_.size(), 0);
    for (int z = 0; z < h_; ++z)
        for (int x = 0; x < w_; ++x) {
            const glm::vec2 p = CentreOf(x, z);
            glm::vec3 hit;
            onMesh[Index(x, z)] = nav.SamplePosition({p.x, 0, p.y}, 0.2f, &hit) && glm::length(Flat(hit) - p) < 0.05f;
        }
    auto meshAround = [&](int x, int z) {
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, nz = z + dz;
                if (nx < 0 || nz < 0 || nx >= w_ || nz >= h_ || !onMesh[Index(nx, nz)]) return false;
            }
        return true;
    };
    for (int z = 0; z < h_; ++z)
        for (int x = 0; x < w_; ++x)
            if (!meshAround(x, z)) blocked_[Index(x, z)] = 1;
}

void WalkGrid::SetCosts(const std::vector<CostArea>& areas) {
    // Compared bit for bit: a footprint or cost is either what it was or new.
    static_assert(sizeof(Footprint) == 10 * sizeof(float) && sizeof(CostArea) == 11 * sizeof(float), "no padding");
    if (!Built() ||
        (areas.size() == lastAreas_.size() &&
         (areas.empty() || std::memcmp(areas.data(), lastAreas_.data(), areas.size() * sizeof(CostArea)) == 0)))
        return;  // the costs are as the last plan left them
    lastAreas_ = areas;
    for (int i : costed_) cost_[i] = 1.0f;
    costed_.clear();
    for (const auto& [f, c] : areas)
        for (int i : CellsIn(f)) {
            float& cost = cost_[i];
            const float raised = std::max(cost, c);
            if (raised == cost) continue;
            if (cost == 1.0f) costed_.push_back(i);
            cost = raised;
        }
}

const std::vector<int>& WalkGrid::CellsIn(const Footprint& f) {
    auto same = [&](size_t i) { return std::memcmp(&areaCells_[i].first, &f, sizeof f) == 0; };
    // Plans list their areas in much the same order each time: look after the last one first.
    if (areaNext_ < areaCells_.size() && same(areaNext_)) return areaCells_[areaNext_++].second;
    for (size_t i = 0; i < areaCells_.size(); ++i)
        if (same(i)) {
            areaNext_ = i + 1;
            return areaCells_[i].second;
        }
    if (areaCells_.size() >= kAreasKept) areaCells_.clear();
    areaNext_ = areaCells_.size() + 1;
    std::vector<int> cells;
    const glm::ivec2 a = CellOf(f.centre - glm::vec2(glm::length(f.half))),
                     b = CellOf(f.centre + glm::vec2(glm::length(f.half)));
    for (int z = std::max(a.y, 0); z <= std::min(b.y, h_ - 1); ++z)
        for (int x = std::max(a.x, 0); x <= std::min(b.x, w_ - 1); ++x)
            if (f.Contains(CentreOf(x, z), kAreaSlack)) cells.push_back(Index(x, z));
    return areaCells_.emplace_back(f, std::move(cells)).second;
}

// ---- searching --------------------------------------------------------------------------

bool WalkGrid::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& out) {
    out.clear();
    if (!Built()) return false;
    const int s = NearestFree(CellOf(Flat(from)));
    const int g = NearestFree(CellOf(Flat(to)));
    if (s >= 0 && g >= 0 && s != g && Clear(Flat(from), Flat(to), 1.0f)) {
        // Nothing in the way and nothing slower on it: the straight leg is the shortest walk
        // there is. The search comes to it too, at many times the cost (or, now and then, to
        // a leg with a bend round a cell it did not need to go round).
        out.push_back({to.x, 0, to.z});
        return true;
    }
    if (s < 0 || g < 0 || !Search(s, g)) return false;
    std::vector<glm::vec2> cells;
    for (int c = g; c != -1; c = nodes_[c].parent) cells.push_back(CentreOf(c % w_, c / w_));
    std::reverse(cells.begin(), cells.end());
    // End exactly where asked, even a little inside the ground's margin: the ground slides
    // the player along its edge as close as it can get.
    cells.front() = Flat(from);
    cells.back() = Flat(to);
    const std::vector<glm::vec2> legs = Straighten(std::move(cells));
    for (size_t k = 1; k < legs.size(); ++k) out.push_back({legs[k].x, 0, legs[k].y});
    return true;
}

/// A* (its estimate weighted, see kGreed) from cell `start` to cell `goal` over the free cells,
/// eight ways (no corner cutting);
/// leaves the way back in the nodes' parents.
bool WalkGrid::Search(int start, int goal) {
    const size_t n = blocked_.size();
    // A new grid, or the marks came round again: start them afresh.
    if (nodes_.size() != n || closedMark_ >= std::numeric_limits<uint32_t>::max() - 2) {
        nodes_.assign(n, Node{});
        closedMark_ = 0;
    }
    reachedMark_ = closedMark_ + 1;
    closedMark_ += 2;
    const glm::ivec2 g(goal % w_, goal / w_);
    open_.clear();
    nodes_[start] = {0, -1, reachedMark_};
    Open(Heuristic(start % w_ - g.x, start / w_ - g.y), start);
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), std::greater<uint64_t>{});
        const int c = static_cast<int>(open_.back() & 0xffffffffu);
        open_.pop_back();
        if (nodes_[c].mark == closedMark_) continue;
        if (c == goal) return true;
        nodes_[c].mark = closedMark_;
        Expand(c, g);
    }
    return false;
}

void WalkGrid::Open(float f, int cell) {
    // Scores are never negative, so their bits order as they do: the key orders by score,
    // then cell, with one integer compare.
    open_.push_back(static_cast<uint64_t>(std::bit_cast<uint32_t>(f)) << 32 | static_cast<uint32_t>(cell));
    std::push_heap(open_.begin(), open_.end(), std::greater<uint64_t>{});
}

void WalkGrid::Expand(int c, glm::ivec2 goal) {
    const int cx = c % w_, cz = c / w_;
    const float gc = nodes_[c].g, costC = cost_[c];
    for (unsigned m = moves_[c]; m != 0; m &= m - 1) {
        const int k = std::countr_zero(m);
        const int ni = c + kDz[k] * w_ + kDx[k];
        Node& n = nodes_[ni];
        if (n.mark == closedMark_) continue;
        const float step = (k >= 4 ? kDiagonal : 1.0f) * 0.5f * (costC + cost_[ni]);
        const float tentative = gc + step;
        if (tentative < (n.mark == reachedMark_ ? n.g : kInf)) {
            n = {tentative, c, reachedMark_};
            Open(tentative + Heuristic(cx + kDx[k] - goal.x, cz + kDz[k] - goal.y), ni);
        }
    }
}

/// From each corner go as far along the path as the ground stays clear.
std::vector<glm::vec2> WalkGrid::Straighten(std::vector<glm::vec2> cells) const {
    std::vector<glm::vec2> legs{cells.front()};
    size_t i = 0;
    while (i + 1 < cells.size()) {
        size_t j = i + 1;
        while (j + 1 < cells.size() && Clear(cells[i], cells[j + 1], kAvoidedForLegs)) ++j;
        legs.push_back(cells[j]);
        i = j;
    }
    return legs;
}

bool WalkGrid::Walkable(glm::vec3 p) const {
    const glm::ivec2 c = CellOf(Flat(p));
    return InGrid(c) && !blocked_[Index(c.x, c.y)];
}

glm::vec2 WalkGrid::CentreOf(int x, int z) const { return origin_ + glm::vec2((x + 0.5f) * kCell, (z + 0.5f) * kCell); }

glm::ivec2 WalkGrid::CellOf(glm::vec2 p) const {
    return {static_cast<int>(std::floor((p.x - origin_.x) / kCell)),
            static_cast<int>(std::floor((p.y - origin_.y) / kCell))};
}

int WalkGrid::NearestFree(glm::ivec2 c) const {
    for (int r = 0; r < kSearchRadius; ++r)
        for (int z = c.y - r; z <= c.y + r; ++z)
            for (int x = c.x - r; x <= c.x + r; ++x) {
                if (std::max(std::abs(x - c.x), std::abs(z - c.y)) != r) continue;
                if (InGrid({x, z}) && !blocked_[Index(x, z)]) return Index(x, z);
            }
    return -1;
}

bool WalkGrid::Clear(glm::vec2 a, glm::vec2 b, float maxCost) const {
    const float len = glm::length(b - a);
    const int steps = std::max(1, static_cast<int>(len / kStraightStep));
    int last = -1;  // samples run several to a cell: each cell is read once
    for (int k = 0; k <= steps; ++k) {
        const glm::ivec2 c = CellOf(a + (b - a) * (static_cast<float>(k) / steps));
        if (!InGrid(c)) return false;
        const int i = Index(c.x, c.y);
        if (i == last) continue;
        last = i;
        if (blocked_[i] || cost_[i] > maxCost) return false;
    }
    return true;
}

}  // namespace app::bot
