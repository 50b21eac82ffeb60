// Guidance: where the game points a player who has finished the tutorial. The rule, in
// order (the first that finds something wins):
//   1. the cheapest money tile or upgrade zone in the store (active) whose remaining price
//      is above 0 and within the player's money; a tie goes to the nearest;
//   2. else the nearest item-paid tile whose kind of item the player carries;
//   3. else the money pile holding the most notes (a tie: the nearest);
//   4. else nothing.
// So the pointer always shows something the player can do right now, and never a tile he
// cannot pay for.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace app {

struct GoalCandidate {
    enum class Kind { MoneyTile, ItemTile, Pile };
    Kind kind = Kind::MoneyTile;
    glm::vec3 position{0};
    /// Money tiles and zones: the price still to pay. Piles: the notes on them.
    int amount = 0;
    /// Item tiles: the player carries items of the kind it takes.
    bool playerCarriesItsItems = false;
};

/// The index of the candidate the rule above picks, if any.
std::optional<size_t> ChooseNextGoal(const std::vector<GoalCandidate>& candidates, int money, glm::vec3 player);

}  // namespace app
