// The bot's view of the store: the one place that gathers what the store holds (the player,
// the stations, the ground), read through the game classes' public const accessors, and the
// questions the bot asks of it. It changes nothing in the game.
//
// Sections: refreshing · the player · the stations · questions about the stations.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "app/BotWalkGrid.h"
#include "engine/base/Object.h"
#include "engine/core/World.h"

namespace farm::_01_Scripts {
namespace Characters {
class Player;
}
namespace Collectables {
class CollectableTree;
class GatheringChecker;
}  // namespace Collectables
namespace Deck {
class DeckDelivery;
class DeckPlacingZone;
class MerchantShip;
}  // namespace Deck
namespace Fields {
class Field;
}
namespace Gameplay {
class GivingZone;
class GroceryPlace;
class GroundUnlockerItem;
class GroundUnlockerMoney;
class ItemCarrier;
class ItemType;
class MoneyStack;
class PlacingZone;
class Register;
class SprayerSpot;
class Trashcan;
class UpgradeZone;
}  // namespace Gameplay
namespace Input {
class JoystickController;
}
namespace Managers {
class CustomerGroceryFinder;
}
}  // namespace farm::_01_Scripts

namespace app::bot {

using farm::_01_Scripts::Characters::Player;
using farm::_01_Scripts::Collectables::CollectableTree;
using farm::_01_Scripts::Collectables::GatheringChecker;
using farm::_01_Scripts::Deck::DeckDelivery;
using farm::_01_Scripts::Deck::DeckPlacingZone;
using farm::_01_Scripts::Deck::MerchantShip;
using farm::_01_Scripts::Fields::Field;
using farm::_01_Scripts::Gameplay::GivingZone;
using farm::_01_Scripts::Gameplay::GroceryPlace;
using farm::_01_Scripts::Gameplay::GroundUnlockerItem;
using farm::_01_Scripts::Gameplay::GroundUnlockerMoney;
using farm::_01_Scripts::Gameplay::ItemCarrier;
using farm::_01_Scripts::Gameplay::ItemType;
using farm::_01_Scripts::Gameplay::MoneyStack;
using farm::_01_Scripts::Gameplay::PlacingZone;
using farm::_01_Scripts::Gameplay::Register;
using farm::_01_Scripts::Gameplay::SprayerSpot;
using farm::_01_Scripts::Gameplay::Trashcan;
using farm::_01_Scripts::Gameplay::UpgradeZone;
using farm::_01_Scripts::Input::JoystickController;
using farm::_01_Scripts::Managers::CustomerGroceryFinder;

/// A component whose object is in play now (active and not going away).
bool Live(const engine::Component* c);

/// The component of type T on `o` (null without `o`).
template <class T>
const T* ComponentOn(const engine::GameObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}

class StoreView {
public:
    explicit StoreView(const engine::World& world) : world_(world) {}

    // ---- refreshing ------------------------------------------------------------------------
    /// True when the store was never read or last read over a game second ago.
    bool Stale() const;
    /// Reads what the store holds now. Stations only appear, never move, so once a game
    /// second is enough; the objects are walked again only when the world says components
    /// of the station types came, went or moved in the hierarchy.
    void Refresh();
    /// The ground to walk on and the obstacles standing on it (read once, for the grid).
    void WalkFootprints(std::vector<Footprint>& ground, std::vector<Footprint>& obstacles) const;
    const engine::NavService* Nav() const;
    double Now() const { return world_.time(); }

    // ---- the player ------------------------------------------------------------------------
    /// The player, its carrier and its joystick are all known.
    bool HasPlayer() const;
    glm::vec3 PlayerPos() const;
    int Money() const;
    int Carried() const;
    int FreeSlots() const;
    bool InputAllowed() const;
    bool Spraying() const;
    bool Gathering() const;
    bool JoystickSaysMoving() const;
    /// How far (pixels) a drag goes for full speed.
    float JoystickRadius() const;
    int CarriedOf(const ItemType* kind) const;
    /// The kinds carried, in the order first carried.
    std::vector<const ItemType*> CarriedKinds() const;
    /// Items flying into the carrier that have not landed yet.
    int InFlight() const;

    // ---- the stations in play now, in the store's order --------------------------------------
    std::vector<const GroceryPlace*> Spots() const;
    std::vector<const GivingZone*> Beds() const;
    std::vector<const Field*> Fields() const;
    std::vector<const CollectableTree*> Trees() const;
    std::vector<const Register*> Registers() const;
    std::vector<const MoneyStack*> Piles() const;
    std::vector<const GroundUnlockerMoney*> MoneyTiles() const;
    std::vector<const GroundUnlockerItem*> ItemTiles() const;
    std::vector<const UpgradeZone*> Upgrades() const;
    /// Null when there is none in play.
    const Trashcan* Trash() const;
    const SprayerSpot* Sprayer() const;
    const DeckDelivery* Dock() const;

    // ---- questions about the stations ----------------------------------------------------
    /// The money pile of a register: the nearest within 5 m.
    const MoneyStack* PileOf(const Register* r) const;
    /// Where to stand on a station: the middle of its collider (its position without one).
    static glm::vec3 StandOn(const engine::Component* station);
    static int MoneyOn(const MoneyStack* p);
    static const ItemType* KindOf(const PlacingZone* shelf);
    /// Items the shelf's queue still needs, beyond what lies on the shelf.
    int ShelfDeficit(const GroceryPlace* spot) const;
    /// A bed that gives the kind, or a tree whose pieces turn into it.
    bool HasSource(const ItemType* kind) const;
    /// What a tree's pieces turn into: the kind of the shelf that shows the same item.
    const ItemType* TreeYields(const CollectableTree* t) const;
    /// The docked ship takes the kind now; `amount` gets how many it still takes.
    bool ShipWants(const ItemType* kind, int* amount = nullptr) const;
    /// The ship's deck spots, when the ship is in play.
    std::vector<const DeckPlacingZone*> ShipSpots() const;
    const GroundUnlockerItem* ItemTileWanting(const ItemType* kind) const;
    /// Somewhere a carried kind can go: a shelf with room, the ship, an item tile.
    bool HasDestination(const ItemType* kind) const;
    /// The nearest poisoned field.
    const Field* PoisonedField() const;

private:
    /// The player and the parts read through it (its carrier and joystick may be swapped).
    void NotePlayer(const Player* p);

    const engine::World& world_;
    double scannedAt_ = -1;
    bool scanned_ = false;
    uint64_t holdersStamp_ = 0;
    engine::Ref<const Player> player_;
    engine::Ref<const ItemCarrier> carrier_;
    engine::Ref<const JoystickController> joystick_;
    engine::Ref<const GatheringChecker> checker_;
    std::vector<engine::Ref<const GroceryPlace>> spots_;
    std::vector<engine::Ref<const GivingZone>> beds_;
    std::vector<engine::Ref<const Field>> fields_;
    std::vector<engine::Ref<const CollectableTree>> trees_;
    std::vector<engine::Ref<const Register>> registers_;
    std::vector<engine::Ref<const MoneyStack>> piles_;
    std::vector<engine::Ref<const GroundUnlockerMoney>> moneyTiles_;
    std::vector<engine::Ref<const GroundUnlockerItem>> itemTiles_;
    std::vector<engine::Ref<const UpgradeZone>> upgrades_;
    engine::Ref<const Trashcan> trash_;
    engine::Ref<const SprayerSpot> sprayerSpot_;
    engine::Ref<const MerchantShip> ship_;
    engine::Ref<const DeckDelivery> delivery_;
    engine::Ref<const CustomerGroceryFinder> finder_;
};

}  // namespace app::bot
