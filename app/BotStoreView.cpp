/*
 * Answers the bot's questions about the store from cached references to the player and stations.
 * Refresh walks the world's objects and fills those references. The accessors then drop whatever
 * is null, inactive or being destroyed at the moment of the call, and the questions further down
 * build on these filtered lists. Membership can therefore be as old as the last walk, while
 * amounts, prices and states are read live from the components. Until the first Refresh the lists
 * are empty and the player values are their fallbacks, so Refresh has to run before the answers
 * mean anything.
 */
#include "app/BotStoreView.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Collectables/CollectableTree.h"
#include "_01_Scripts/Collectables/GatheringChecker.h"
#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Trashcan.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"
#include "_01_Scripts/Input/JoystickController.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"

namespace app::bot {

using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::Gameplay::Item;

namespace {

// Start value for nearest-of searches without a range limit: the first candidate at any finite
// distance beats it.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kRefreshEvery = 1.0;       // game seconds
constexpr float kPileReach = 5.0f;          // metres from a register to its money pile
constexpr int kNeedOfAWaitingCustomer = 2;  // items a customer still looking for a shelf will want
// Obstacles that matter start below the player's head and reach above the ground (metres).
constexpr float kObstacleStartsBelow = 1.5f, kObstacleReachesAbove = 0.05f;

/// The components of a list that are in play now.
template <class T>
std::vector<const T*> Alive(const std::vector<engine::Ref<const T>>& refs) {
    // Filters on each call, because the cached list also holds inactive objects. A station
    // switched on or off between two walks is thus listed or left out correctly without a new
    // walk.
    std::vector<const T*> out;
    out.reserve(refs.size());
    for (const auto& r : refs)
        if (const T* c = r.Get(); Live(c)) out.push_back(c);
    return out;
}

template <class T>
const T* AliveOne(const engine::Ref<const T>& ref) {
    const T* c = ref.Get();
    return Live(c) ? c : nullptr;
}

/// The landed items in the carrier (the rest are still flying in).
std::vector<const Item*> LandedItems(const ItemCarrier* c) {
    std::vector<const Item*> items;
    // A null entry in the carrier's list is skipped, not counted. InFlight depends on this: it
    // takes the difference between the carrier's own count and the size of this list.
    if (c)
        for (const auto& r : c->carryingItems)
            if (const Item* i = r.Get()) items.push_back(i);
    return items;
}

template <class T>
void Note(const engine::GameObject& o, std::vector<engine::Ref<const T>>& list) {
    if (const T* c = o.GetComponent<T>()) list.emplace_back(c);
}

template <class T>
void NoteOne(const engine::GameObject& o, engine::Ref<const T>& one) {
    // Leaves the reference alone when the object lacks the component, so walking over other
    // objects does not wipe an earlier find. If several objects carry one, the last one walked
    // stays.
    if (const T* c = o.GetComponent<T>()) one = c;
}

}  // namespace

// Accepts null, so callers can pass the result of a reference's Get() straight in. Only a
// component that passes may be used further.
bool Live(const engine::Component* c) {
    if (!c) return false;
    const engine::GameObject* o = c->gameObject();
    return o && !o->IsDestroying() && o->activeInHierarchy();
}

// ---- refreshing ---------------------------------------------------------------------------

bool StoreView::Stale() const { return scannedAt_ < 0 || world_.time() - scannedAt_ > kRefreshEvery; }

void StoreView::Refresh() {
    // Set before the early return below, so Stale measures from the last check and not from the
    // last full walk. Otherwise an unchanged store would look stale on every call.
    scannedAt_ = world_.time();
    // Stations seldom come or go: walk the objects again only when some did.
    if (scanned_ &&
        !world_.HoldersChangedSince<Player, GatheringChecker, GroceryPlace, GivingZone, Field, CollectableTree,
                                    Register, MoneyStack, GroundUnlockerMoney, GroundUnlockerItem, UpgradeZone,
                                    Trashcan, SprayerSpot, MerchantShip, DeckDelivery, CustomerGroceryFinder>(
            holdersStamp_)) {
        // The player's carrier and joystick can be swapped without any station coming or going, so
        // they are read again even when the walk is skipped.
        if (const Player* p = player_.Get(); p && !p->gameObject()->IsDestroying()) NotePlayer(p);
        return;
    }
    scanned_ = true;
    holdersStamp_ = world_.HoldersStamp();
    // Note only appends, so without clearing, each walk would list every station once more. The
    // single references are not cleared here; they are overwritten when found, and AliveOne
    // filters them when read.
    spots_.clear();
    beds_.clear();
    fields_.clear();
    trees_.clear();
    registers_.clear();
    piles_.clear();
    moneyTiles_.clear();
    itemTiles_.clear();
    upgrades_.clear();
    world_.ForEachObject([&](engine::GameObject& o) {
        // Only objects being destroyed are skipped. Inactive ones are kept on purpose for the
        // accessors, which test activity when asked.
        if (o.IsDestroying()) return;
        if (const auto* c = o.GetComponent<Player>()) NotePlayer(c);
        NoteOne(o, checker_);
        Note(o, spots_);
        Note(o, beds_);
        Note(o, fields_);
        Note(o, trees_);
        Note(o, registers_);
        Note(o, piles_);
        Note(o, moneyTiles_);
        Note(o, itemTiles_);
        Note(o, upgrades_);
        NoteOne(o, trash_);
        NoteOne(o, sprayerSpot_);
        NoteOne(o, ship_);
        NoteOne(o, delivery_);
        NoteOne(o, finder_);
    });
}

// Overwrites all three references together, even with null, so a player who has lost its carrier
// or joystick makes HasPlayer false instead of leaving an old part in use. The argument must not
// be null.
void StoreView::NotePlayer(const Player* p) {
    player_ = p;
    carrier_ = p->myItemCarrier.Get();
    joystick_ = p->myJoystickController.Get();
}

// Appends to both lists without clearing them, so the caller passes empty ones for a fresh
// reading. An object with both components lands in both lists.
void StoreView::WalkFootprints(std::vector<Footprint>& ground, std::vector<Footprint>& obstacles) const {
    world_.ForEachObject([&](engine::GameObject& o) {
        if (o.IsDestroying()) return;
        if (const auto* s = o.GetComponent<engine::NavSurface>())
            ground.push_back(FootprintOf(o.transform(), s->size, s->center));
        if (const auto* s = o.GetComponent<engine::NavObstacle>()) {
            const Footprint f = FootprintOf(o.transform(), s->size, s->center);
            // Keeps what a walking player would bump into. A crate from 0 to 1 m counts; a sign
            // from 2 to 3 m hangs too high, and a mat 0.02 m thick is too flat.
            if (f.yMin < kObstacleStartsBelow && f.yMax > kObstacleReachesAbove) obstacles.push_back(f);
        }
    });
}

const engine::NavService* StoreView::Nav() const { return world_.FindService<engine::NavService>(); }

// ---- the player ---------------------------------------------------------------------------

bool StoreView::HasPlayer() const { return player_ && carrier_ && joystick_; }

// Without a player this is the world origin, which looks like a real position, so check HasPlayer
// first where that matters.
glm::vec3 StoreView::PlayerPos() const {
    const Player* p = player_.Get();
    return p ? p->transform().position() : glm::vec3(0);
}

int StoreView::Money() const {
    const Player* p = player_.Get();
    const auto* money = p ? p->playerMoney : nullptr;
    return money ? money->Value : 0;
}

int StoreView::Carried() const {
    const ItemCarrier* c = carrier_.Get();
    return c ? c->AmountOfCarryingItems() : 0;
}

int StoreView::FreeSlots() const {
    const ItemCarrier* c = carrier_.Get();
    return c ? c->FreeCarryingSlots() : 0;
}

// A missing joystick or flag counts as allowed; only a flag that is present and false blocks
// input.
bool StoreView::InputAllowed() const {
    const JoystickController* j = joystick_.Get();
    const auto* allowed = j ? j->CanUseInput : nullptr;
    return !allowed || allowed->Value;
}

bool StoreView::Spraying() const {
    const Player* p = player_.Get();
    return p && p->CanSpray();
}

bool StoreView::Gathering() const {
    const GatheringChecker* c = checker_.Get();
    return c && c->IsGathering();
}

bool StoreView::JoystickSaysMoving() const {
    const JoystickController* j = joystick_.Get();
    return j && j->IsPlayerMoving();
}

// Half the width of the joystick's background: 300 wide gives 150, which is also the fallback when
// there is no background.
float StoreView::JoystickRadius() const {
    const JoystickController* j = joystick_.Get();
    const engine::UIImage* base = j ? j->background.Get() : nullptr;
    return base ? 0.5f * base->size.x : 150.f;
}

// Landed items only, so right after a pickup the sum over all kinds can be lower than Carried.
int StoreView::CarriedOf(const ItemType* kind) const {
    int n = 0;
    for (const Item* i : LandedItems(carrier_.Get())) n += i->myItemType == kind;
    return n;
}

// Searches the kinds found so far instead of using a set, which keeps the order of the carrier's
// list.
std::vector<const ItemType*> StoreView::CarriedKinds() const {
    std::vector<const ItemType*> kinds;
    for (const Item* i : LandedItems(carrier_.Get()))
        if (i->myItemType && std::find(kinds.begin(), kinds.end(), i->myItemType) == kinds.end())
            kinds.push_back(i->myItemType);
    return kinds;
}

// With 5 items counted by the carrier and 3 of them landed, 2 are still in flight.
int StoreView::InFlight() const { return Carried() - static_cast<int>(LandedItems(carrier_.Get()).size()); }

// ---- the stations -------------------------------------------------------------------------

std::vector<const GroceryPlace*> StoreView::Spots() const { return Alive(spots_); }
std::vector<const GivingZone*> StoreView::Beds() const { return Alive(beds_); }
std::vector<const Field*> StoreView::Fields() const { return Alive(fields_); }
std::vector<const CollectableTree*> StoreView::Trees() const { return Alive(trees_); }
std::vector<const Register*> StoreView::Registers() const { return Alive(registers_); }
std::vector<const MoneyStack*> StoreView::Piles() const { return Alive(piles_); }
std::vector<const GroundUnlockerMoney*> StoreView::MoneyTiles() const { return Alive(moneyTiles_); }
std::vector<const GroundUnlockerItem*> StoreView::ItemTiles() const { return Alive(itemTiles_); }
std::vector<const UpgradeZone*> StoreView::Upgrades() const { return Alive(upgrades_); }
const Trashcan* StoreView::Trash() const { return AliveOne(trash_); }
const SprayerSpot* StoreView::Sprayer() const { return AliveOne(sprayerSpot_); }
const DeckDelivery* StoreView::Dock() const { return AliveOne(delivery_); }

// ---- questions ----------------------------------------------------------------------------

const MoneyStack* StoreView::PileOf(const Register* r) const {
    const MoneyStack* best = nullptr;
    // Starting at the reach makes one comparison do both jobs, range limit and running minimum.
    // Piles at 4, 3 and 6 m give the one at 3 m; a pile at exactly 5 m is out of range, and on a
    // tie the first listed wins. Null means no pile is near enough.
    float bestD = kPileReach;
    for (const MoneyStack* p : Piles())
        if (FlatDistance(p->transform().position(), r->transform().position()) < bestD) {
            best = p;
            bestD = FlatDistance(p->transform().position(), r->transform().position());
        }
    return best;
}

glm::vec3 StoreView::StandOn(const engine::Component* station) {
    Footprint f;
    // The footprint is flat, so its y is the world's z, and the height is set to 0. The fallback
    // below keeps the station's own height.
    if (ColliderFootprint(station->gameObject(), f)) return {f.centre.x, 0, f.centre.y};
    return station->transform().position();
}

int StoreView::MoneyOn(const MoneyStack* p) { return p->MoneyOnPile(); }

const ItemType* StoreView::KindOf(const PlacingZone* shelf) { return shelf ? shelf->GetAcceptableItemType() : nullptr; }

// Example: queued customers need 3 and 2 and hold 1 and 0, giving 2 + 2 = 4. One waiting customer
// of this kind adds 2, making 6, and with 4 slots occupied the deficit is 2. A negative result
// means the shelf holds more than is needed.
int StoreView::ShelfDeficit(const GroceryPlace* spot) const {
    const PlacingZone* shelf = spot->myPlacingZone.Get();
    if (!shelf) return 0;
    int need = 0;
    // Customers whose task is completed no longer need anything. Each need is cut off at 0, so one
    // customer holding too much cannot hide what another still lacks.
    for (const auto& c : spot->CustomersInQueue())
        if (const Customer* cu = c.Get(); cu && !cu->IsTaskCompleted())
            if (const ItemCarrier* held = cu->myItemCarrier.Get())
                need += std::max(0, cu->TaskNeedAmount() - held->AmountOfCarryingItems());
    // Waiting customers are matched by kind, not by shelf, so the same customer adds to the
    // deficit of every shelf with that kind.
    if (const CustomerGroceryFinder* f = AliveOne(finder_))
        for (const auto& c : f->customerWaitingList)
            if (const Customer* cu = c.Get(); cu && cu->GetMyItemType() == KindOf(shelf))
                need += kNeedOfAWaitingCustomer;
    return need - shelf->OccupiedSlots();
}

// A bed counts only while it can give items; a tree counts whenever its yield matches. Pass a real
// kind: a tree without a matching shelf yields null, which would equal a null kind.
bool StoreView::HasSource(const ItemType* kind) const {
    for (const GivingZone* b : Beds())
        if (b->CanGiveItems() && b->GetSpawningItemType() == kind) return true;
    for (const CollectableTree* t : Trees())
        if (TreeYields(t) == kind) return true;
    return false;
}

const ItemType* StoreView::TreeYields(const CollectableTree* t) const {
    if (!t->toSpawnAfterCut) return nullptr;
    // The tree knows only the item it spawns, so the kind is looked up through a shelf in play
    // that accepts that same item. Until such a shelf is in play the tree yields null and is no
    // source for any kind.
    for (const GroceryPlace* s : Spots())
        if (const PlacingZone* shelf = s->myPlacingZone.Get(); shelf && shelf->acceptableItem == t->toSpawnAfterCut)
            return KindOf(shelf);
    return nullptr;
}

std::vector<const DeckPlacingZone*> StoreView::ShipSpots() const {
    std::vector<const DeckPlacingZone*> out;
    if (const MerchantShip* s = AliveOne(ship_))
        for (const auto& r : s->placingZones)
            if (const DeckPlacingZone* z = r.Get(); Live(z)) out.push_back(z);
    return out;
}

// Sums the room over all deck spots of the kind: spots with 3 and 1 free slots give 4. When the
// ship or dock is not ready the function returns before writing `amount`, so callers should
// initialise it.
bool StoreView::ShipWants(const ItemType* kind, int* amount) const {
    const MerchantShip* s = AliveOne(ship_);
    if (!s || !Dock() || !s->IsShipDocked() || !s->CanTakeItems()) return false;
    int n = 0;
    for (const DeckPlacingZone* z : ShipSpots())
        if (z->FreeSlots() > 0 && z->GetAcceptableItemType() == kind) n += z->FreeSlots();
    if (amount) *amount = n;
    return n > 0;
}

// The first tile in store order that is still locked, takes this kind and has a price left to pay.
const GroundUnlockerItem* StoreView::ItemTileWanting(const ItemType* kind) const {
    for (const GroundUnlockerItem* t : ItemTiles())
        if (!t->IsUnlocked() && t->acceptableItemType == kind && t->CurrentPrice() > 0) return t;
    return nullptr;
}

// One free slot anywhere is enough; this does not promise room for everything carried.
bool StoreView::HasDestination(const ItemType* kind) const {
    for (const GroceryPlace* s : Spots())
        if (const PlacingZone* shelf = s->myPlacingZone.Get(); shelf && KindOf(shelf) == kind && shelf->FreeSlots() > 0)
            return true;
    return ShipWants(kind) || ItemTileWanting(kind);
}

// Distance is measured from the player, so the answer can change as the player walks. Null means
// no field in play is poisoned.
const Field* StoreView::PoisonedField() const {
    const Field* best = nullptr;
    float bestD = kInf;
    for (const Field* f : Fields())
        if (f->IsFieldPoisoned() && FlatDistance(f->transform().position(), PlayerPos()) < bestD) {
            best = f;
            bestD = FlatDistance(f->transform().position(), PlayerPos());
        }
    return best;
}

}  // namespace app::bot
