/*
 * Makes up to three passes over the same candidates, each giving `best` a key that drops unfit
 * ones with -1 and ranks the rest; the first pass to find an index returns it.
 */
#include "app/Guidance.h"

namespace app {

std::optional<size_t> ChooseNextGoal(const std::vector<GoalCandidate>& candidates, int money, glm::vec3 player) {
    const auto distance = [&](const GoalCandidate& c) {
        // Height is ignored, and the squared length is enough because distances are only compared
        // with each other.
        const glm::vec2 d(c.position.x - player.x, c.position.z - player.z);
        return glm::dot(d, d);
    };
    // Best by a key, ties to the nearest; `key` < 0 rules a candidate out.
    const auto best = [&](auto key, bool lowest) -> std::optional<size_t> {
        std::optional<size_t> pick;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const long long k = key(candidates[i]);
            if (k < 0) continue;
            if (!pick) {
                pick = i;
                continue;
            }
            const long long kp = key(candidates[*pick]);
            const bool better = lowest ? k < kp : k > kp;
            // Both comparisons are strict, so at equal key and distance the earlier index stays.
            if (better || (k == kp && distance(candidates[i]) < distance(candidates[*pick]))) pick = i;
        }
        return pick;
    };
    using K = GoalCandidate::Kind;
    if (auto tile = best(
            [&](const GoalCandidate& c) -> long long {
                // With 50 money, prices 80, 0, 30 and 20 give keys -1, -1, 30 and 20, so 20 wins.
                return c.kind == K::MoneyTile && c.amount > 0 && c.amount <= money ? c.amount : -1;
            },
            true))
        return tile;
    // Every fitting tile gets key 0, so distance alone decides.
    if (auto items = best([](const GoalCandidate& c)
                              -> long long { return c.kind == K::ItemTile && c.playerCarriesItsItems ? 0 : -1; },
                          true))
        return items;
    return best([](const GoalCandidate& c) -> long long { return c.kind == K::Pile && c.amount > 0 ? c.amount : -1; },
                false);
}

}  // namespace app
