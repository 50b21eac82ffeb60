// The store's accounts in the stats: where every coin and every item is, so that anyone
// reading a state dump can check at any frame that nothing was made or lost:
//   moneyPaidByCustomers + shipRewardsPaid
//     = moneyCollectedByPlayer + moneyOnPiles + moneyInFlight + notesDropped + moneyDue
//   itemsInStore = itemsProduced - itemsSold - itemsTrashed - itemsDelivered - itemsPaidToTiles - itemsCleared
// The counters are kept where things happen; the three holdings (on piles, due, in the store)
// are counted from the scene when asked.
#pragma once

#include <map>
#include <string>

#include "StatNames.h"

namespace engine {
class World;
}

namespace farm {

/// Every account key, present (at 0) from the first frame.
inline constexpr const char* kAccountKeys[] = {stats::kMoneyPaidByCustomers,
                                               stats::kShipRewardsPaid,
                                               stats::kMoneyCollectedByPlayer,
                                               stats::kMoneyOnPiles,
                                               stats::kMoneyInFlight,
                                               stats::kNotesDropped,
                                               stats::kMoneyDue,
                                               stats::kItemsInStore,
                                               stats::kItemsProduced,
                                               stats::kItemsSold,
                                               stats::kItemsTrashed,
                                               stats::kItemsDelivered,
                                               stats::kItemsPaidToTiles,
                                               stats::kItemsCleared};

/// Every account key with its value now: the counters as the stats keep them (0 before
/// anything counted them) and the holdings counted from the scene.
std::map<std::string, long long> ReadStoreAccounts(const engine::World& world);
/// Declares every account key and counts the holdings into the stats now.
void UpdateStoreAccounts(engine::World& world);

}  // namespace farm
