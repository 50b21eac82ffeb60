// The bot's map of the ground: footprints of boxes on the ground plane, and a grid of the
// cells the player fits in with an A* search across them. It knows nothing of the store:
// it is built from footprints the store view gathers.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class NavService;
class Transform;
}  // namespace engine

namespace app::bot {

glm::vec2 Flat(const glm::vec3& v);
float FlatDistance(const glm::vec3& a, const glm::vec3& b);

/// A box on the ground plane (the footprint of a collider, surface or obstacle).
struct Footprint {
    glm::vec2 centre{0}, half{0}, axisX{1, 0}, axisZ{0, 1};
    float yMin = 0, yMax = 0;
    bool Contains(glm::vec2 p, float margin = 0) const;
};

/// The footprint of a box of `size` around `center` in `t`'s local space.
Footprint FootprintOf(const engine::Transform& t, glm::vec3 size, glm::vec3 center);
/// The footprint of the first box collider on the object or below it, if any.
bool ColliderFootprint(const engine::GameObject* o, Footprint& out);

/// A footprint and the cost multiplier of walking through it.
using CostArea = std::pair<Footprint, float>;

/// A grid over the walkable ground: which cells the player fits in, and A* across them.
class WalkGrid {
public:
    static constexpr float kCell = 0.25f;
    static constexpr float kMargin = 0.5f;  // the player's radius and a little room

    bool Built() const { return w_ > 0; }
    /// Cells inside some ground footprint and clear of every obstacle; with a navigation
    /// mesh, also on it with a cell to spare.
    void Build(const std::vector<Footprint>& ground, const std::vector<Footprint>& obstacles,
               const engine::NavService* nav);
    /// Cost multipliers for the coming search: 1 everywhere, the area's cost inside it (the
    /// largest where areas overlap). Only the cells the last areas touched are reset.
    void SetCosts(const std::vector<CostArea>& areas);
    /// A walk from `from` to `to` as a few straight legs; false when there is none.
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& out);
    bool Walkable(glm::vec3 p) const;

private:
    int Index(int x, int z) const { return z * w_ + x; }
    bool InGrid(glm::ivec2 c) const { return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_; }
    glm::vec2 CentreOf(int x, int z) const;
    glm::ivec2 CellOf(glm::vec2 p) const;
    int NearestFree(glm::ivec2 c) const;
    /// Whether the straight line from a to b crosses only free cells costing at most maxCost.
    bool Clear(glm::vec2 a, glm::vec2 b, float maxCost) const;
    void MarkGround(const std::vector<Footprint>& ground, const std::vector<Footprint>& obstacles);
    void TrimToMesh(const engine::NavService& nav);
    void MarkMoves();
    /// The cells inside an area, worked out once per footprint (stations stand still).
    const std::vector<int>& CellsIn(const Footprint& f);
    bool Search(int start, int goal);
    void Expand(int cell, glm::ivec2 goal);
    void Open(float f, int cell);
    std::vector<glm::vec2> Straighten(std::vector<glm::vec2> cells) const;

    glm::vec2 origin_{0};
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> blocked_;
    std::vector<uint8_t> moves_;  // per cell, bit k: the k-th of the eight steps may be taken
    std::vector<float> cost_;
    std::vector<int> costed_;          // cells whose cost is not 1
    std::vector<CostArea> lastAreas_;  // what the costs were set from
    std::vector<std::pair<Footprint, std::vector<int>>> areaCells_;
    size_t areaNext_ = 0;  // where the next area looked up is likely to be
    // Search state kept between searches (plans come often): a cell's score and parent
    // belong to the current search only while its mark is the search's, so nothing is
    // cleared per search.
    struct Node {
        float g = 0;
        int parent = -1;
        uint32_t mark = 0;  // reachedMark_ or closedMark_ of the search that last saw it
    };
    std::vector<Node> nodes_;
    uint32_t reachedMark_ = 0, closedMark_ = 0;
    std::vector<uint64_t> open_;  // a binary heap of score and cell (see Open), smallest first
};

}  // namespace app::bot
