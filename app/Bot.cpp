#include "app/Bot.h"

#include <cstdio>
#include <cstdlib>

#include "app/BotDriver.h"
#include "app/BotGoals.h"
#include "app/BotStoreView.h"
#include "app/BotWalkGrid.h"

#include "_01_Scripts/Fields/Field.h"

namespace app {

namespace {

constexpr double kLookAgainEvery = 0.5;  // game seconds between looks for something more urgent
constexpr double kShunLostWay = 10;      // game seconds a target no way leads to is left alone

}  // namespace

// The bot's parts: the view reads the store, the grid maps the ground, the planner picks
// goals and the driver walks to them; this joins them once a frame.
struct Bot::Impl {
    explicit Impl(engine::World& w) : view(w), planner(view, grid), driver(w, view, grid) {}

    bot::StoreView view;
    bot::WalkGrid grid;
    bot::Planner planner;
    bot::PointerDriver driver;
    bot::Goal goal;
    double decidedAt = -1;
    bool trace = false;

    void Refresh() {
        view.Refresh();
        if (grid.Built()) return;
        std::vector<bot::Footprint> ground, obstacles;
        view.WalkFootprints(ground, obstacles);
        grid.Build(ground, obstacles, view.Nav());
    }

    /// Goals that may lose out to something more urgent soon after they start.
    bool WorthALookAgain() const {
        using bot::Job;
        return view.Now() - decidedAt > kLookAgainEvery &&
               (goal.job == Job::Idle || goal.job == Job::Harvest || goal.job == Job::Gather ||
                (goal.job == Job::Collect && !goal.Arrived()));
    }

    void Rethink() {
        if (goal.job != bot::Job::None && !planner.Finished(goal) && !WorthALookAgain()) return;
        bot::Goal next = planner.Decide();
        decidedAt = view.Now();
        const bool same = next.job == goal.job && next.target.Get() == goal.target.Get();
        if (goal.job != bot::Job::None && !planner.Finished(goal) && (same || next.priority >= goal.priority)) return;
        if (trace && !same)
            std::fprintf(stderr, "[bot %7.2f] %s (money %d, carrying %d)\n", view.Now(), next.Describe().c_str(),
                         view.Money(), view.Carried());
        goal = next;
        goal.signature = planner.Signature(goal);
        driver.Begin(goal);
    }

    void Tick() {
        if (view.Stale()) Refresh();
        if (!view.HasPlayer() || driver.HoldFrame(goal)) return;
        const long long sig = planner.Signature(goal);
        if (sig != goal.signature) {
            goal.signature = sig;
            goal.lastChange = view.Now();
        }
        Rethink();
        if (goal.job == bot::Job::None) return;
        if (goal.job == bot::Job::Cure && goal.Arrived()) {
            if (const auto* f = bot::ComponentOn<bot::Field>(goal.target.Get())) driver.Loop(f);
            return;
        }
        switch (driver.Walk(goal)) {
            case bot::PointerDriver::Step::GaveUp:
                planner.Shun(goal.target.Get(), kShunLostWay);
                goal.job = bot::Job::None;
                break;
            case bot::PointerDriver::Step::Arrived:
                if (!goal.Arrived()) goal.arrivedAt = goal.lastChange = view.Now();
                break;
            case bot::PointerDriver::Step::Walking:
                break;
        }
    }
};

Bot::Bot(engine::World& world) : impl_(std::make_unique<Impl>(world)) {
    // FARM_BOT_TRACE=1 prints each decision, 2 also each planned walk.
    if (const char* t = std::getenv("FARM_BOT_TRACE"); t && *t && *t != '0') {
        impl_->trace = true;
        impl_->driver.traceWalks = *t == '2';
    }
}
Bot::~Bot() = default;
void Bot::Tick() { impl_->Tick(); }
void Bot::SetTrace(bool on) { impl_->trace = on; }
std::string Bot::Doing() const { return impl_->goal.job == bot::Job::None ? "" : impl_->goal.Describe(); }

}  // namespace app
