// The bot's mind: what it can be after (jobs and goals), the table of rules that picks the
// next goal in order of priority, and when a goal is over. It reads the store only through
// the store view and never touches the pointer.
//
// Sections: jobs · priorities · goals · the planner.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "app/BotStoreView.h"
#include "app/BotWalkGrid.h"

namespace app::bot {

// ---- jobs -----------------------------------------------------------------------------------

enum class Job {
    None,
    Idle,
    BuyTile,
    BuyUpgrade,
    PayItems,
    ManRegister,
    Collect,
    Stock,
    Harvest,
    Gather,
    Trash,
    Deliver,
    FetchSprayer,
    Cure,
    ReturnSprayer
};

/// What a job says in a trace line, how close to its stand point counts as there (metres),
/// and how it gives up once there: after so many game seconds without progress, shunning
/// its target for so long (0: never).
struct JobInfo {
    const char* name;
    float tolerance;
    double stallLimit;
    double shunFor;
};
const JobInfo& InfoOf(Job job);

// ---- priorities: lower comes first; a new goal replaces the current one only if it comes
// ---- first, or when the current one is over -------------------------------------------------

namespace priority {
constexpr int kSprayerInHand = 0;  // with the sprayer nothing else can be done
constexpr int kUnblockQueue = 1;   // a pile too full for the front customer's money
constexpr int kServeQueue = 2;     // customers waiting at a register nobody works
constexpr int kEmptyFullPile = 2;  // a pile close to full stops customers paying
constexpr int kBuy = 3;            // buying, and collecting the money to buy
constexpr int kPrepareCure = 3;    // empty hands and the sprayer for a poisoned field
constexpr int kPutDown = 4;        // carried items to a shelf, the ship or an item tile
constexpr int kDropUnwanted = 5;   // carried items nothing wants, into the trash can
constexpr int kHarvest = 6;        // beds and trees
constexpr int kStandBy = 9;        // nothing to do
constexpr int kNone = 99;
}  // namespace priority

// ---- goals ----------------------------------------------------------------------------------

/// What the bot is after now.
struct Goal {
    Job job = Job::None;
    int priority = priority::kNone;
    engine::Ref<const engine::GameObject> target;
    glm::vec3 stand{0};               // where to stand (or the first point of a loop)
    float tolerance = 0.35f;          // metres
    std::vector<glm::vec3> approach;  // points to pass just before `stand`
    const ItemType* kind = nullptr;
    double started = 0, arrivedAt = -1, lastChange = 0;
    long long signature = 0;
    int startCarried = 0;

    std::string Describe() const;
    bool Arrived() const { return arrivedAt >= 0; }
    double SinceArrival(double now) const { return Arrived() ? now - arrivedAt : 0; }
    double Stalled(double now) const { return now - lastChange; }
};

/// A harvest in progress: the kind collected and how many to carry before putting down.
struct Load {
    enum class For { Shelf, Ship, Tile } purpose = For::Shelf;
    const ItemType* kind = nullptr;
    int target = 0;
};

// ---- the planner ----------------------------------------------------------------------------

class Planner {
public:
    Planner(const StoreView& view, const WalkGrid& grid) : view_(view), grid_(grid) {}

    /// The goal the rules pick now (always one: standing by when nothing else is wanted).
    Goal Decide();
    /// True when the goal is over (done, or no longer worth it); a goal given up on shuns
    /// its target for a while.
    bool Finished(const Goal& goal);
    /// A number that changes whenever the goal makes progress.
    long long Signature(const Goal& goal) const;

    bool Shunned(const engine::GameObject* o) const;
    void Shun(const engine::GameObject* o, double seconds);

private:
    /// What every rule looks at.
    struct Situation {
        glm::vec3 me{0};
        const SprayerSpot* spot = nullptr;  // the sprayer's spot, when in play
        const Trashcan* can = nullptr;
        bool poisoned = false;  // a field to cure, and the sprayer there to take
    };
    /// A rule proposes a goal, or none (Job::None) to let the next rule speak.
    struct Rule {
        const char* what;
        Goal (Planner::*propose)(const Situation&);
    };
    static const Rule kRules[];

    Goal Make(Job job, int priority, const engine::Component* target, glm::vec3 stand) const;

    // The rules, in order.
    Goal SprayerInHand(const Situation& s);
    Goal WaitingCustomers(const Situation& s);
    Goal NearlyFullPile(const Situation& s);
    Goal CheapestPurchase(const Situation& s);
    Goal MoneyForPurchase(const Situation& s);
    Goal PrepareCure(const Situation& s);
    Goal ContinueLoad(const Situation& s);
    Goal PutDownCarried(const Situation& s);
    Goal StartLoad(const Situation& s);
    Goal StandBy(const Situation& s);

    // What the rules share.
    Goal DeliverGoal(const glm::vec3& me);
    Load ChooseLoad() const;
    Goal HarvestGoal(const ItemType* kind);
    Goal GatherGoal(const CollectableTree* tree, const glm::vec3& me, const ItemType* kind) const;
    int LowestPrice() const;
    float LoadBonus(Load::For purpose, const ItemType* kind) const;

    // When a goal is over, job by job.
    bool PurchaseOver(const Goal& g);
    bool PayItemsOver(const Goal& g);
    bool ManRegisterOver(const Goal& g);
    bool CollectOver(const Goal& g) const;
    bool StockOver(const Goal& g);
    bool HarvestOver(const Goal& g);
    bool GatherOver(const Goal& g);
    bool DeliverOver(const Goal& g);
    bool SprayerJobOver(const Goal& g);
    /// Arrived and no progress for the job's stall limit: shun the target and give up.
    bool GiveUpWhenStalled(const Goal& g, double stalled);

    const StoreView& view_;
    const WalkGrid& grid_;
    Load load_, lastLoad_;  // the harvest under way, and the one that filled our hands
    std::vector<std::pair<engine::Ref<const engine::GameObject>, double>> shunned_;  // failed targets, until when
};

}  // namespace app::bot
