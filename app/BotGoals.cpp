/*
 * Decides what the bot does next, and when it is done, from what the store view reports. Decide
 * tries an ordered table of rules, and the first rule to return a goal with a job wins. The
 * harvest rules share load_, the batch being gathered, and lastLoad_, the batch just ended, which
 * steers where items are put down. Bot compares Signature from frame to frame to keep a goal's
 * lastChange current, and Finished measures stalls from that, so Signature has to be taken before
 * Finished is asked. A target that stalls is shunned for a while, which makes most rules pass it
 * over in the next Decide.
 */
#include "app/BotGoals.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Collectables/CollectableTree.h"
#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Trashcan.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"

namespace app::bot {

using farm::_01_Scripts::Characters::Customer;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Rows are indexed by the numeric value of Job, so their order must follow the enum. Limits and
// shun times are game seconds. A shun time of 0 means the target may be chosen again at once. The
// rows with a stall limit of 0 belong to jobs whose end checks never call GiveUpWhenStalled.
const JobInfo kJobs[] = {
    // name                     tolerance  stall limit  shun for
    {"none", 0.35f, 0, 0},                    // None
    {"wait", 0.3f, 0, 0},                     // Idle (at a register's cashier spot)
    {"buy", 0.45f, 3.0, 20},                  // BuyTile
    {"upgrade", 0.45f, 3.0, 20},              // BuyUpgrade
    {"pay items to", 0.45f, 3.0, 5},          // PayItems
    {"man", 0.3f, 6.0, 8},                    // ManRegister
    {"collect", 0.4f, 0, 0},                  // Collect
    {"stock", 0.4f, 2.0, 5},                  // Stock: a shelf takes from a giver once per visit
    {"harvest", 0.35f, 4.0, 3},               // Harvest (counted from arrival)
    {"gather", 0.2f, 1.5, 4},                 // Gather (from arrival and from the last progress)
    {"trash at", 0.35f, 3.0, 5},              // Trash
    {"deliver to", 0.4f, 2.0, 3},             // Deliver
    {"fetch the sprayer at", 0.45f, 2.0, 0},  // FetchSprayer
    {"cure", 0.6f, 0, 0},                     // Cure
    {"return the sprayer to", 0.5f, 2.0, 0},  // ReturnSprayer
};
// This catches a missing or extra row but not two swapped ones, and it relies on ReturnSprayer
// staying the last job.
static_assert(std::size(kJobs) == static_cast<size_t>(Job::ReturnSprayer) + 1, "one row per job");

constexpr float kAnywhere = 10.0f;       // standing by with no register: any place will do
// Applies to every job from the moment the goal is made, progress or not, and ends it without
// shunning the target.
constexpr double kGoalTimeLimit = 90;    // game seconds; longer means something is wrong
constexpr double kIdleRethink = 1.0;     // game seconds standing by before looking again
constexpr double kGatherSettle = 0.3;    // a cut that has ended, or full hands
constexpr double kDeliverSettle = 0.5;   // the last item on its way to the deck
constexpr float kFrontAtCounter = 2.5f;  // metres from the pay spot the front customer pays at
constexpr int kPileNearlyFull = 30;      // free notes left on a pile
constexpr int kEnoughOnPiles = 40;       // money worth a visit even if it buys nothing yet
// Scores of putting down (metres, lower first) and of loads to harvest (higher first).
constexpr float kWantedShelfBonus = 20.f, kShipBonus = 10.f, kItemTilePenalty = 5.f, kSameLoadBonus = 50.f;
// ChooseLoad weighs these on one scale: a shelf short by 4 scores 104, a ship lacking 5 scores 115
// and an item tile a flat 130. A shelf therefore holds its own against a tile only when it is
// short by 30 or more, and a ship when it lacks 20 or more.
constexpr int kShelfInNeed = 100, kShipLoad = 110, kItemTileLoad = 130, kFewItems = 3;
// Beds are chosen by distance plus how long their item is away (metres).
constexpr float kBedGrowing = 6.f, kBedEmpty = 12.f;
// A tree is cut from a stand point a little way off, walked to from farther out.
constexpr float kCutDistance = 1.5f, kRunUp = 2.9f, kEighthTurn = 0.785398f;

/// The price a tile of this kind on the object still shows (0 without one).
template <class Tile>
long long ShownPrice(const engine::GameObject* o) {
    const Tile* t = ComponentOn<Tile>(o);
    return t ? t->CurrentDisplayPrice() : 0;
}

}  // namespace

const JobInfo& InfoOf(Job job) { return kJobs[static_cast<size_t>(job)]; }

// A goal without a target, or whose target is gone, is described by the job's name alone, such as
// "wait".
std::string Goal::Describe() const {
    std::string s = InfoOf(job).name;
    if (const engine::GameObject* o = target.Get()) {
        s += ' ';
        s += o->Path();
    }
    return s;
}

// ---- shunned targets ------------------------------------------------------------------------

bool Planner::Shunned(const engine::GameObject* o) const {
    // One object may have several entries; it stays shunned until the last of them runs out.
    // Expired entries can still be in the list, hence the time check.
    for (const auto& [r, until] : shunned_)
        if (r.Get() == o && view_.Now() < until) return true;
    return false;
}

void Planner::Shun(const engine::GameObject* o, double seconds) {
    const double now = view_.Now();
    if (o) shunned_.emplace_back(o, now + seconds);
    // Pruning happens only here, so the list shrinks when something new is shunned. The test is
    // the exact opposite of the one in Shunned, so no entry still in force is dropped, while one
    // added with zero seconds goes at once.
    std::erase_if(shunned_, [&](const auto& s) { return !s.first || now >= s.second; });
}

// ---- deciding -------------------------------------------------------------------------------

// The rules in order; the first that proposes a goal wins.
const Planner::Rule Planner::kRules[] = {
    {"the sprayer in hand", &Planner::SprayerInHand},
    {"customers waiting to pay", &Planner::WaitingCustomers},
    {"a pile nearly full", &Planner::NearlyFullPile},
    {"the cheapest purchase", &Planner::CheapestPurchase},
    {"money on piles to buy with", &Planner::MoneyForPurchase},
    {"a poisoned field", &Planner::PrepareCure},
    {"the load under way", &Planner::ContinueLoad},
    {"carried items", &Planner::PutDownCarried},
    {"the load wanted most", &Planner::StartLoad},
    {"standing by", &Planner::StandBy},
};

// Call this knowing it can change load_ and lastLoad_ through ContinueLoad and StartLoad, even
// when Bot then keeps its current goal. Rules after the winner do not run, so a detour to a
// customer or a purchase leaves the load under way untouched.
Goal Planner::Decide() {
    Situation s;
    s.me = view_.PlayerPos();
    s.spot = view_.Sprayer();
    // True only while the sprayer is at its spot, so with the sprayer away the harvest rules are
    // not held back by a poisoned field.
    s.poisoned = view_.PoisonedField() && s.spot && s.spot->SprayerStored();
    s.can = view_.Trash();
    for (const Rule& rule : kRules) {
        Goal g = (this->*rule.propose)(s);
        if (g.job != Job::None) return g;
    }
    return {};
}

// Fills what all goals share. startCarried is the count HarvestOver later compares with, and
// lastChange starts at now so that a fresh goal is not already stalled. Kind and approach are left
// for the caller to set.
Goal Planner::Make(Job job, int priority, const engine::Component* target, glm::vec3 stand) const {
    Goal g;
    g.job = job;
    g.priority = priority;
    g.target = target ? target->gameObject() : nullptr;
    g.stand = stand;
    g.tolerance = InfoOf(job).tolerance;
    g.started = g.lastChange = view_.Now();
    g.startCarried = view_.Carried();
    return g;
}

// Comes first because the sprayer must be used or put back before other work. The cure is repeated
// for as long as some field is poisoned, and only then does the sprayer go back to its spot.
Goal Planner::SprayerInHand(const Situation& s) {
    if (!view_.Spraying()) return {};
    if (const Field* f = view_.PoisonedField())
        return Make(Job::Cure, priority::kSprayerInHand, f, f->transform().position());
    if (s.spot) return Make(Job::ReturnSprayer, priority::kSprayerInHand, s.spot, s.spot->transform().position());
    return {};
}

// Takes the first register in the view's order that has no cashier, is not shunned and has its
// front customer within 2.5 metres of the pay spot. A customer still walking up does not call the
// bot over yet.
Goal Planner::WaitingCustomers(const Situation&) {
    for (const Register* r : view_.Registers()) {
        const auto& queue = r->CustomersInQueue();
        if (r->IsBeingWorkedByCashier() || queue.empty() || Shunned(r->gameObject())) continue;
        const Customer* front = queue.front().Get();
        const engine::Transform* payAt = r->GetCustomerTriggerSpot();
        if (!front || !payAt || FlatDistance(front->transform().position(), payAt->position()) > kFrontAtCounter)
            continue;
        const MoneyStack* pile = view_.PileOf(r);
        // With 8 free slots and 10 to be paid the pile cannot take the payment, so it is emptied
        // before the register is manned. When the player is already in the pile's range no trip is
        // needed and the register is proposed instead. ManRegisterOver uses the same comparison to
        // leave the register for the pile.
        if (pile && pile->FreeSlots() < front->AmountOfMoneyToGive() && StoreView::MoneyOn(pile) > 0 &&
            !pile->isPlayerInRange)
            return Make(Job::Collect, priority::kUnblockQueue, pile, StoreView::StandOn(pile));
        if (const engine::Transform* cashier = r->GetCashierTriggerSpot())
            return Make(Job::ManRegister, priority::kServeQueue, r, cashier->position());
    }
    return {};
}

Goal Planner::NearlyFullPile(const Situation&) {
    // The first pile that qualifies is taken, not the fullest; 29 free slots qualify, 30 do not.
    for (const MoneyStack* p : view_.Piles())
        if (p->FreeSlots() < kPileNearlyFull && StoreView::MoneyOn(p) > 0 && !p->isPlayerInRange)
            return Make(Job::Collect, priority::kEmptyFullPile, p, StoreView::StandOn(p));
    return {};
}

Goal Planner::CheapestPurchase(const Situation&) {
    const int money = view_.Money();
    int cheapest = std::numeric_limits<int>::max();
    Goal buy;
    auto consider = [&](Job job, const engine::Component* station, int price) {
        // With 100 in hand, a tile at 80 beats an upgrade at 90, and one at 120 is ignored. Equal
        // prices keep the earlier candidate, so tiles win ties because they are considered first.
        // A price of zero or less counts as nothing to buy.
        if (price <= 0 || Shunned(station->gameObject()) || price > money || price >= cheapest) return;
        cheapest = price;
        buy = Make(job, priority::kBuy, station, StoreView::StandOn(station));
    };
    for (const GroundUnlockerMoney* t : view_.MoneyTiles())
        if (!t->IsUnlocked()) consider(Job::BuyTile, t, t->CurrentPrice());
    for (const UpgradeZone* u : view_.Upgrades())
        if (!u->isUpgradedFully()) consider(Job::BuyUpgrade, u, u->CurrentPrice());
    return buy;
}

/// The lowest price of anything still to buy (INT_MAX when nothing is left).
int Planner::LowestPrice() const {
    // Shunned stations count here, unlike in CheapestPurchase. When nothing is left the INT_MAX
    // result makes the sum in MoneyForPurchase fall short, leaving only its kEnoughOnPiles test.
    int lowest = std::numeric_limits<int>::max();
    for (const GroundUnlockerMoney* t : view_.MoneyTiles())
        if (!t->IsUnlocked() && t->CurrentPrice() > 0) lowest = std::min(lowest, t->CurrentPrice());
    for (const UpgradeZone* u : view_.Upgrades())
        if (!u->isUpgradedFully() && u->CurrentPrice() > 0) lowest = std::min(lowest, u->CurrentPrice());
    return lowest;
}

Goal Planner::MoneyForPurchase(const Situation&) {
    int onPiles = 0;
    for (const MoneyStack* p : view_.Piles()) onPiles += StoreView::MoneyOn(p);
    // With 20 in hand and 15 on piles, a lowest price of 30 is worth the trip, since 35 covers it.
    // At a price of 100 the same 15 is left lying, but 45 on piles would be fetched because it
    // reaches kEnoughOnPiles.
    if (onPiles <= 0 || (view_.Money() + onPiles < LowestPrice() && onPiles < kEnoughOnPiles)) return {};
    const MoneyStack* best = nullptr;
    for (const MoneyStack* p : view_.Piles())  // a pile already handing us its money needs no visit
        if (StoreView::MoneyOn(p) > 0 && !p->isPlayerInRange &&
            (!best || StoreView::MoneyOn(p) > StoreView::MoneyOn(best)))
            best = p;
    if (best) return Make(Job::Collect, priority::kBuy, best, StoreView::StandOn(best));
    return {};
}

// A poisoned field gives nothing until it is cured: put down what we carry (where it is
// wanted, else in the trash can, since the sprayer takes empty hands) and fetch the sprayer.
Goal Planner::PrepareCure(const Situation& s) {
    if (!s.poisoned) return {};
    if (view_.Carried() == 0)
        return Make(Job::FetchSprayer, priority::kPrepareCure, s.spot, s.spot->transform().position());
    Goal g = DeliverGoal(s.me);
    if (g.job != Job::None) return g;
    // While items are still in flight nothing is trashed; the rule passes, and the trash can is
    // considered again at a later decision. No new harvest slips in meanwhile, as ContinueLoad and
    // StartLoad both refuse while poisoned is set.
    if (view_.InFlight() == 0 && s.can && !Shunned(s.can->gameObject()))
        return Make(Job::Trash, priority::kPrepareCure, s.can, s.can->GetTriggerSpotPos());
    return {};
}

Goal Planner::ContinueLoad(const Situation& s) {
    // Items in flight count toward the target, whatever their kind, so the bot does not overshoot.
    // For a target of 6, 4 carried and 1 in flight ask for one more harvest; 4 and 2 end the load.
    if (load_.kind && !s.poisoned && view_.FreeSlots() > 0 &&
        view_.CarriedOf(load_.kind) + view_.InFlight() < load_.target && view_.HasSource(load_.kind)) {
        Goal h = HarvestGoal(load_.kind);
        if (h.job != Job::None) return h;
    }
    // The ended load is remembered before it is cleared so that LoadBonus can send the items where
    // they were meant to go. The check on kind keeps later calls with an empty load from wiping
    // that memory.
    if (load_.kind) lastLoad_ = load_;
    load_ = {};
    return {};
}

Goal Planner::PutDownCarried(const Situation& s) {
    if (view_.Carried() <= 0) return {};
    Goal g = DeliverGoal(s.me);
    if (g.job != Job::None) return g;
    if (view_.InFlight() != 0 || !s.can || Shunned(s.can->gameObject())) return {};
    bool anywhere = false;
    for (const ItemType* k : view_.CarriedKinds()) anywhere = anywhere || view_.HasDestination(k);
    // Trash is the last resort: if even one carried kind has a destination, everything is kept,
    // although DeliverGoal found no place for it right now.
    if (!anywhere) return Make(Job::Trash, priority::kDropUnwanted, s.can, s.can->GetTriggerSpotPos());
    return {};
}

Goal Planner::StartLoad(const Situation& s) {
    if (s.poisoned || view_.FreeSlots() <= 0) return {};
    const Load want = ChooseLoad();
    if (!want.kind) return {};
    // Set on success so that ContinueLoad keeps harvesting the same kind until the target is met.
    // If no bed or tree can be used the load is dropped again, and no second-best load is tried in
    // this decision.
    load_ = want;
    Goal h = HarvestGoal(want.kind);
    if (h.job != Job::None) return h;
    load_ = {};
    return {};
}

// Nothing to do: stand by the first register nobody works, ready for customers.
Goal Planner::StandBy(const Situation& s) {
    for (const Register* r : view_.Registers())
        if (!r->IsBeingWorkedByCashier())
            if (const engine::Transform* cashier = r->GetCashierTriggerSpot())
                return Make(Job::Idle, priority::kStandBy, r, cashier->position());
    // Standing where the player already is, with a tolerance of 10 metres, makes the driver count
    // the goal as arrived without walking.
    Goal g = Make(Job::Idle, priority::kStandBy, nullptr, s.me);
    g.tolerance = kAnywhere;
    return g;
}

// ---- what the rules share -------------------------------------------------------------------

float Planner::LoadBonus(Load::For purpose, const ItemType* kind) const {
    return lastLoad_.purpose == purpose && lastLoad_.kind == kind ? kSameLoadBonus : 0.f;
}

/// The nearest place a carried kind is wanted, shelves in need and the load's own aim first.
Goal Planner::DeliverGoal(const glm::vec3& me) {
    // Scores are metres less bonuses and may be negative. A shelf in need 12 metres away scores -8
    // and beats the ship at 5 metres, which scores -5. If the last load was this kind for the
    // ship, the ship drops to -55 and wins, so a load normally reaches the place it was gathered
    // for.
    Goal best;
    float bestScore = kInf;
    auto consider = [&](float score, Job job, const engine::Component* target, glm::vec3 stand, const ItemType* k) {
        if (!(score < bestScore)) return;
        bestScore = score;
        best = Make(job, priority::kPutDown, target, stand);
        best.kind = k;
    };
    for (const ItemType* k : view_.CarriedKinds()) {
        for (const GroceryPlace* s : view_.Spots()) {
            const PlacingZone* shelf = s->myPlacingZone.Get();
            if (!shelf) continue;
            if (StoreView::KindOf(shelf) != k || shelf->FreeSlots() <= 0 || Shunned(shelf->gameObject())) continue;
            const float score = FlatDistance(me, shelf->GetTriggerSpotPos()) -
                                (view_.ShelfDeficit(s) > 0 ? kWantedShelfBonus : 0.f) - LoadBonus(Load::For::Shelf, k);
            consider(score, Job::Stock, shelf, shelf->GetTriggerSpotPos(), k);
        }
        const DeckDelivery* dock = view_.Dock();
        if (dock && view_.ShipWants(k) && !Shunned(dock->gameObject())) {
            const float score =
                FlatDistance(me, dock->transform().position()) - kShipBonus - LoadBonus(Load::For::Ship, k);
            consider(score, Job::Deliver, dock, dock->transform().position(), k);
        }
        if (const GroundUnlockerItem* t = view_.ItemTileWanting(k); t && !Shunned(t->gameObject())) {
            const float score =
                FlatDistance(me, StoreView::StandOn(t)) + kItemTilePenalty - LoadBonus(Load::For::Tile, k);
            consider(score, Job::PayItems, t, StoreView::StandOn(t), k);
        }
    }
    return best;
}

/// What to harvest next: a shelf its queue empties first, then the docked ship, then an item
/// tile (bought as eagerly as one paid with money), else a shelf with room for a few.
Load Planner::ChooseLoad() const {
    const int room = view_.FreeSlots();
    Load best;
    int bestScore = 0;
    for (const GroceryPlace* s : view_.Spots()) {
        const PlacingZone* shelf = s->myPlacingZone.Get();
        if (!shelf) continue;
        const ItemType* k = StoreView::KindOf(shelf);
        if (!k || shelf->FreeSlots() <= 0 || !view_.HasSource(k)) continue;
        const int deficit = view_.ShelfDeficit(s);
        // A shelf that is not in need scores its free slots, and only from 3 upward; below that it
        // scores 0, which can never beat the starting bestScore.
        const int score =
            deficit > 0 ? kShelfInNeed + deficit : (shelf->FreeSlots() >= kFewItems ? shelf->FreeSlots() : 0);
        if (score > bestScore) {
            bestScore = score;
            // The load is capped by both hands and shelf: room for 8 and 3 free slots give a
            // target of 3.
            best = {Load::For::Shelf, k, std::min(room, shelf->FreeSlots())};
        }
    }
    for (const DeckPlacingZone* z : view_.ShipSpots()) {
        int need = 0;
        const ItemType* k = z->GetAcceptableItemType();
        if (!k || !view_.ShipWants(k, &need) || !view_.HasSource(k)) continue;
        if (kShipLoad + need > bestScore) {  // the ship waits only so long
            bestScore = kShipLoad + need;
            best = {Load::For::Ship, k, std::min(room, need)};
        }
    }
    // The strict comparison with kItemTileLoad means the first suitable tile wins and later ones
    // cannot replace it.
    for (const GroundUnlockerItem* t : view_.ItemTiles())
        if (!t->IsUnlocked() && t->CurrentPrice() > 0 && view_.HasSource(t->acceptableItemType) &&
            bestScore < kItemTileLoad) {
            bestScore = kItemTileLoad;
            best = {Load::For::Tile, t->acceptableItemType, std::min(room, t->CurrentPrice())};
        }
    // ContinueLoad would end such a load immediately, so it is reported as no load.
    if (best.target <= 0) best = {};
    return best;
}

/// The nearest bed or tree that gives the kind; beds count how long their item is away.
Goal Planner::HarvestGoal(const ItemType* kind) {
    const glm::vec3 me = view_.PlayerPos();
    const GivingZone* bestBed = nullptr;
    float bestScore = kInf;
    for (const GivingZone* b : view_.Beds()) {
        if (!b->CanGiveItems() || b->GetSpawningItemType() != kind || Shunned(b->gameObject())) continue;
        bool ready = false, growing = false;
        for (const auto& z : b->GrowingZones()) {
            ready = ready || z.CanGetItemFromZone();
            growing = growing || z.IsZoneOccupied();
        }
        // The penalty turns waiting into walking distance: a ready bed 16 metres away scores 16
        // and beats an empty one at 5 metres, which scores 17. A bed with one ready zone counts as
        // ready even if its others are empty.
        const float score = FlatDistance(me, b->transform().position()) + (ready     ? 0.f
                                                                           : growing ? kBedGrowing
                                                                                     : kBedEmpty);
        if (score < bestScore) {
            bestScore = score;
            bestBed = b;
        }
    }
    const CollectableTree* bestTree = nullptr;
    // Trees go on from the best bed score, without a waiting penalty, so bestTree is set only if a
    // tree is strictly better than every usable bed. That is why it is looked at first below.
    for (const CollectableTree* t : view_.Trees()) {
        if (!t->IsGatherable() || Shunned(t->gameObject()) || view_.TreeYields(t) != kind) continue;
        const float score = FlatDistance(me, t->transform().position());
        if (score < bestScore) {
            bestScore = score;
            bestTree = t;
        }
    }
    if (bestTree) return GatherGoal(bestTree, me, kind);
    if (!bestBed) return {};
    Goal g = Make(Job::Harvest, priority::kHarvest, bestBed, bestBed->transform().position());
    g.kind = kind;
    return g;
}

// Stop in front of the tree, walking toward it, so the player faces it when it lets go: the
// cut starts when it stops. The side facing us first, then turning away by eighths.
Goal Planner::GatherGoal(const CollectableTree* tree, const glm::vec3& me, const ItemType* kind) const {
    const glm::vec3 p = tree->transform().position();
    glm::vec2 toUs = Flat(me) - Flat(p);
    // Normalizing a near-zero vector would give no usable direction, so a player standing at the
    // trunk gets a fixed side instead.
    toUs = glm::length(toUs) > 0.1f ? glm::normalize(toUs) : glm::vec2(-1, 0);
    const float start = std::atan2(toUs.x, toUs.y);
    for (int k = 0; k < 8; ++k) {
        // The offsets run 0, +45, -45, +90, -90, +135, -135 and 180 degrees, so the side needing
        // the smallest detour is tried first. Angles are measured from the z axis, which is why
        // sin gives x and cos gives z.
        const float a = start + static_cast<float>((k + 1) / 2) * ((k % 2) ? kEighthTurn : -kEighthTurn);
        const glm::vec3 dir(std::sin(a), 0, std::cos(a));
        if (!grid_.Walkable(p + dir * kCutDistance) || !grid_.Walkable(p + dir * kRunUp)) continue;
        Goal g = Make(Job::Gather, priority::kHarvest, tree, p + dir * kCutDistance);
        // The driver visits approach points before the stand point, so the last 1.4 metres, from
        // 2.9 to 1.5, lead straight at the tree.
        g.approach = {p + dir * kRunUp};
        g.kind = kind;
        return g;
    }
    return {};
}

// ---- progress -------------------------------------------------------------------------------

long long Planner::Signature(const Goal& g) const {
    // Only a difference between two values matters, not their size. Each job watches what its own
    // progress changes; anything left out here would let a goal that is advancing be given up as
    // stalled.
    const engine::GameObject* o = g.target.Get();
    switch (g.job) {
        case Job::BuyTile:
            return ShownPrice<GroundUnlockerMoney>(o);
        case Job::BuyUpgrade:
            // The large offset makes the zone's being switched off count as a change even when the
            // shown price stays the same.
            if (const auto* u = ComponentOn<UpgradeZone>(o))
                return u->CurrentDisplayPrice() + (o->activeInHierarchy() ? 0 : 1000000);
            break;
        case Job::PayItems:
            return ShownPrice<GroundUnlockerItem>(o);
        case Job::ManRegister:
            // Either a shorter queue or new money counts: 3 customers and 250 in hand give 3250.
            if (const auto* r = ComponentOn<Register>(o))
                return static_cast<long long>(r->CustomersInQueue().size()) * 1000 + view_.Money();
            break;
        case Job::Gather:
            // The start and end of a cut count as progress as well as the items: 2 carried gives
            // 20, and 21 during a cut.
            return view_.Carried() * 10 + (view_.Gathering() ? 1 : 0);
        case Job::Collect:
            if (const auto* p = ComponentOn<MoneyStack>(o)) return p->isPlayerInRange ? 1 : 0;
            break;
        case Job::Harvest:
        case Job::Stock:
        case Job::Trash:
        case Job::Deliver:
            return view_.Carried();
        default:
            return view_.Carried() * 100000LL + view_.Money();
    }
    return 0;
}

// ---- when a goal is over --------------------------------------------------------------------

bool Planner::Finished(const Goal& g) {
    const double now = view_.Now();
    if (now - g.started > kGoalTimeLimit) return true;
    switch (g.job) {
        case Job::None:
            return true;
        case Job::Idle:
            // Standing by ends after a second, so the rules are run afresh even if nothing has
            // changed.
            return now - g.started > kIdleRethink;
        case Job::BuyTile:
        case Job::BuyUpgrade:
            return PurchaseOver(g);
        case Job::PayItems:
            return PayItemsOver(g);
        case Job::ManRegister:
            return ManRegisterOver(g);
        case Job::Collect:
            return CollectOver(g);
        case Job::Stock:
            return StockOver(g);
        case Job::Harvest:
            return HarvestOver(g);
        case Job::Gather:
            return GatherOver(g);
        case Job::Trash:
            return view_.Carried() == 0 || GiveUpWhenStalled(g, g.Stalled(now));
        case Job::Deliver:
            return DeliverOver(g);
        case Job::FetchSprayer:
        case Job::Cure:
        case Job::ReturnSprayer:
            return SprayerJobOver(g);
    }
    return true;
}

// Not a pure check: it may shun the target. Bot asks Finished before Decide, so the decision that
// follows already sees the target as shunned. Time spent walking never counts as a stall, because
// getting stuck on the way is the driver's to report.
bool Planner::GiveUpWhenStalled(const Goal& g, double stalled) {
    const JobInfo& info = InfoOf(g.job);
    if (!g.Arrived() || stalled <= info.stallLimit) return false;
    if (info.shunFor > 0) Shun(g.target.Get(), info.shunFor);
    return true;
}

bool Planner::PurchaseOver(const Goal& g) {
    const engine::GameObject* o = g.target.Get();
    bool bought = false;
    if (g.job == Job::BuyTile) {
        const auto* t = ComponentOn<GroundUnlockerMoney>(o);
        bought = !t || !Live(t) || t->IsUnlocked();
    } else {
        const auto* u = ComponentOn<UpgradeZone>(o);
        bought = !u || !Live(u) || u->isUpgradedFully();
    }
    return bought || GiveUpWhenStalled(g, g.Stalled(view_.Now()));
}

bool Planner::PayItemsOver(const Goal& g) {
    // A tile at price 4 that still shows 5 has an item on its way, so the goal holds on. The stall
    // check is not reached in that case; only kGoalTimeLimit bounds the wait.
    const auto* t = ComponentOn<GroundUnlockerItem>(g.target.Get());
    // Out of items (or the tile gone): over once the last one has landed on the tile.
    if (!t || !Live(t) || t->IsUnlocked() || view_.CarriedOf(g.kind) == 0)
        return !(t && t->CurrentDisplayPrice() > t->CurrentPrice());
    return GiveUpWhenStalled(g, g.Stalled(view_.Now()));
}

bool Planner::ManRegisterOver(const Goal& g) {
    const auto* r = ComponentOn<Register>(g.target.Get());
    if (!r || !Live(r) || r->CustomersInQueue().empty() || r->IsBeingWorkedByCashier()) return true;
    const MoneyStack* pile = view_.PileOf(r);
    const Customer* front = r->CustomersInQueue().front().Get();
    if (pile && front && pile->FreeSlots() < front->AmountOfMoneyToGive()) return true;  // collect first
    return GiveUpWhenStalled(g, g.Stalled(view_.Now()));
}

bool Planner::CollectOver(const Goal& g) const {
    const auto* p = ComponentOn<MoneyStack>(g.target.Get());
    // An empty pile with notes still pending is kept as a goal, since there will be money to
    // collect.
    if (!p || !Live(p) || (StoreView::MoneyOn(p) == 0 && p->PendingNotes() == 0)) return true;
    return p->isPlayerInRange;
}

bool Planner::StockOver(const Goal& g) {
    const auto* s = ComponentOn<PlacingZone>(g.target.Get());
    if (!s || !Live(s) || s->FreeSlots() == 0) return true;
    // Both must be zero: empty hands alone do not end the visit while items are still flying.
    if (view_.CarriedOf(g.kind) == 0 && view_.InFlight() == 0) return true;
    return GiveUpWhenStalled(g, g.Stalled(view_.Now()));
}

bool Planner::HarvestOver(const Goal& g) {
    const auto* b = ComponentOn<GivingZone>(g.target.Get());
    if (!b || !Live(b) || !b->CanGiveItems() || view_.FreeSlots() <= 0) return true;
    // One goal covers one handover. Further items of the load come from ContinueLoad, which picks
    // the best bed or tree anew each time.
    if (view_.Carried() > g.startCarried) return true;  // the bed has handed us its item
    return GiveUpWhenStalled(g, g.SinceArrival(view_.Now()));
}

bool Planner::GatherOver(const Goal& g) {
    const auto* t = ComponentOn<CollectableTree>(g.target.Get());
    if (!t || !Live(t)) return true;
    if (!g.Arrived()) return !t->IsGatherable() || view_.FreeSlots() <= 0;
    // A cut in progress is not abandoned for full hands or a stall; only the overall time limit
    // can end it.
    if (view_.Gathering()) return false;
    const double now = view_.Now();
    if (view_.FreeSlots() <= 0 || !t->IsGatherable()) return g.Stalled(now) > kGatherSettle;
    // The smaller of the two times counts, so 5 seconds after arrival but 1 second after the last
    // change the tree still has half a second before it is given up.
    return GiveUpWhenStalled(g, std::min(g.SinceArrival(now), g.Stalled(now)));
}

bool Planner::DeliverOver(const Goal& g) {
    // Before arrival there is nothing to wait for and the goal ends at once; at the dock it
    // lingers half a second after the last change in the carried count.
    if (!view_.ShipWants(g.kind) || view_.CarriedOf(g.kind) == 0)
        return !g.Arrived() || g.Stalled(view_.Now()) > kDeliverSettle;
    return GiveUpWhenStalled(g, g.Stalled(view_.Now()));
}

bool Planner::SprayerJobOver(const Goal& g) {
    const double stalled = g.Stalled(view_.Now());
    switch (g.job) {
        case Job::FetchSprayer:
            return view_.Spraying() || !view_.Sprayer() || !view_.PoisonedField() || GiveUpWhenStalled(g, stalled);
        case Job::Cure: {
            const auto* f = ComponentOn<Field>(g.target.Get());
            // The cure has no stall limit: it lasts until the field is healthy or gone or the
            // sprayer is no longer in hand, within the overall time limit.
            return !f || !Live(f) || !f->IsFieldPoisoned() || !view_.Spraying();
        }
        case Job::ReturnSprayer:
            return !view_.Spraying() || GiveUpWhenStalled(g, stalled);
        default:
            return true;
    }
}

}  // namespace app::bot
