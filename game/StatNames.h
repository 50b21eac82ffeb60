// StatNames: the names of the state dump's "stats" counters, kept by the game (engine::Stats).
// Every counter is named here once; code counts through these, never through a literal.
#pragma once

namespace farm::stats {

/// Customers that came into the store.
inline constexpr const char* kCustomersSpawned = "customersSpawned";
/// Customers counted out at the exit.
inline constexpr const char* kCustomersExited = "customersExited";
/// Money customers paid into piles.
inline constexpr const char* kMoneyPaidByCustomers = "moneyPaidByCustomers";
/// Money the ship paid for deliveries.
inline constexpr const char* kShipRewardsPaid = "shipRewardsPaid";
/// Ship visits that paid.
inline constexpr const char* kShipVisitsRewarded = "shipVisitsRewarded";
/// Money that landed in the player's purse.
inline constexpr const char* kMoneyCollectedByPlayer = "moneyCollectedByPlayer";
/// Money flying into or out of a pile now.
inline constexpr const char* kMoneyInFlight = "moneyInFlight";
/// Notes a full pile could not hold.
inline constexpr const char* kNotesDropped = "notesDropped";
/// Items grown by beds and trees.
inline constexpr const char* kItemsProduced = "itemsProduced";
/// Items customers carried out.
inline constexpr const char* kItemsSold = "itemsSold";
/// Items thrown away.
inline constexpr const char* kItemsTrashed = "itemsTrashed";
/// Items loaded onto the ship.
inline constexpr const char* kItemsDelivered = "itemsDelivered";
/// Items paid into item tiles.
inline constexpr const char* kItemsPaidToTiles = "itemsPaidToTiles";
/// Items let go when a carrier was emptied.
inline constexpr const char* kItemsCleared = "itemsCleared";
/// Fields poisoned.
inline constexpr const char* kFieldsPoisoned = "fieldsPoisoned";
/// Fields cured.
inline constexpr const char* kFieldsCured = "fieldsCured";

// The store's holdings, counted from the scene when the accounts are asked for
// (StoreAccounts.h).
/// Money lying on piles.
inline constexpr const char* kMoneyOnPiles = "moneyOnPiles";
/// Money customers owe to piles (notes still to land).
inline constexpr const char* kMoneyDue = "moneyDue";
/// Items anywhere in the store now.
inline constexpr const char* kItemsInStore = "itemsInStore";

}  // namespace farm::stats
