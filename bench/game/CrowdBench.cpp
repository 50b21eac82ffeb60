// The store's frame as it fills: the full store with 15 to 500 customers in it (past the 15
// its queues hold, the rest roam), the frame's CPU time split into navigation, physics, saves
// and the rest (updates, routines, tweens), and how far apart the customers keep: each one's
// nearest other customer, smallest, 5th percentile and median (a crowd must not get cheap by
// walking through itself). The bot plays before each frame, out of the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "StartGame.h"
#include "bench/common/FullStore.h"
#include "bench/common/Targets.h"
#include "engine/core/World.h"
#include "engine/core/nav/NavAgent.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"

namespace {

using Clock = std::chrono::steady_clock;

/// This thread's CPU time (seconds): on a shared machine a frame's own work, without the
/// time the thread waited for a core.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}
using farm::_01_Scripts::Characters::Customer;
using farm::_01_Scripts::GameDataSystemScripts::IntValue;
using farm::_01_Scripts::Managers::CustomerSpawner;

constexpr double kFrame = 1.0 / 60;
constexpr int kMostCustomers = 500;

/// Time spent between two marks of one stage, summed over frames.
struct Split {
    Clock::time_point start;
    double seconds = 0;
};

/// A system placed just before or after another one in a stage, so the stage's work of
/// that system alone is timed without touching it.
class Mark final : public engine::WorldSystem {
public:
    enum Stage { kFixedStep, kPreUpdate, kEndOfFrame };
    Mark(engine::World& world, Stage stage, int order, Split& split, bool opens)
        : world_(world), stage_(stage), split_(split), opens_(opens) {
        world_.AddSystem(this, static_cast<engine::SystemOrder>(order));
    }
    ~Mark() override { world_.RemoveSystem(this); }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

    void FixedStep(engine::World&, float) override { Hit(kFixedStep); }
    void PreUpdate(engine::World&, float) override { Hit(kPreUpdate); }
    void EndOfFrame(engine::World&) override { Hit(kEndOfFrame); }

private:
    void Hit(Stage stage) {
        if (stage != stage_) return;
        const Clock::time_point now = Clock::now();
        if (opens_)
            split_.start = now;
        else
            split_.seconds += std::chrono::duration<double>(now - split_.start).count();
    }

    engine::World& world_;
    Stage stage_;
    Split& split_;
    bool opens_;
};

/// Navigation, physics and saves, each timed around its own system.
struct Splits {
    Split nav, physics, saves;
    std::vector<std::unique_ptr<Mark>> marks;

    explicit Splits(engine::World& w) {
        auto around = [&](Mark::Stage stage, engine::SystemOrder order, Split& split) {
            const int o = static_cast<int>(order);
            marks.push_back(std::make_unique<Mark>(w, stage, o - 1, split, true));
            marks.push_back(std::make_unique<Mark>(w, stage, o + 1, split, false));
        };
        around(Mark::kPreUpdate, engine::SystemOrder::Navigation, nav);
        around(Mark::kFixedStep, engine::SystemOrder::Physics, physics);
        around(Mark::kEndOfFrame, engine::SystemOrder::Persistence, saves);
    }
    void Reset() { nav.seconds = physics.seconds = saves.seconds = 0; }
};

/// How close customers come: each one's distance to its nearest other customer (metres, on
/// the ground), sampled now and then. Customers near the spawn point are left out: each is
/// created where the last one was and takes a moment to step aside.
struct Spacing {
    std::vector<double> nearest;

    void Sample(engine::World& world, glm::vec3 spawn) {
        std::vector<glm::vec2> at;
        world.ForEachObject([&](engine::GameObject& o) {
            if (!o.activeInHierarchy() || !o.GetComponent<Customer>()) return;
            const glm::vec3 p = o.transform().position();
            if (glm::distance(glm::vec2(p.x, p.z), glm::vec2(spawn.x, spawn.z)) > 1.5f) at.emplace_back(p.x, p.z);
        });
        for (size_t i = 0; i < at.size(); ++i) {
            float best = 1e9f;
            for (size_t j = 0; j < at.size(); ++j)
                if (j != i) best = std::min(best, glm::distance(at[i], at[j]));
            if (at.size() > 1) nearest.push_back(best);
        }
    }
};

/// The full store with room in the crowd for the most customers measured.
struct CrowdedStore {
    bench::TempSaveDir dir;
    std::unique_ptr<bench::StoreRun> run;  // after dir: it goes first
    int customers = 0;
    glm::vec3 spawn{0};
    std::string error;

    explicit CrowdedStore(int wanted) : customers(wanted) {
        run = std::make_unique<bench::StoreRun>();
        run->world = std::make_unique<engine::World>(engine::WorldOptions{0.02, 8, 1});
        engine::World& world = *run->world;
        // The crowd is sized when the scene's mesh is built.
        world.Service<engine::NavService>().maxAgents = kMostCustomers + 64;
        farm::StartOptions start;
        start.saveDir = dir.path.string();
        start.fresh = true;
        start.contentDir = FARM_CONTENT;
        if (farm::StartWorld(world, start, nullptr, &error) != farm::StartResult::Started) {
            run.reset();
            return;
        }
        run->bot = std::make_unique<app::Bot>(world);
        if (!bench::PlayUntilFull(*run, 7200, &error)) {
            run.reset();
            return;
        }
        auto* maxInStore = world.assets().Find<IntValue>("CustomerMaxInStore");
        const CustomerSpawner* spawner = world.FindObjectOfType<CustomerSpawner>();
        if (!maxInStore || !spawner) {
            error = "the store has no customer spawner or maximum";
            run.reset();
            return;
        }
        spawn = spawner->transform().position();
        if (maxInStore->Value < wanted) maxInStore->SetMyValue(wanted);
        // In, one a frame, then some seconds for them to spread out.
        for (int i = 0; i < wanted + 600; ++i) {
            bench::TopUpCustomers(world);
            run->Step();
        }
    }
};

std::unique_ptr<CrowdedStore>& Cached() {
    static std::unique_ptr<CrowdedStore> store;
    return store;
}

double gMedian150 = 0;  // this run's figure for 150 customers, for the growth to 500
std::vector<double> gFrames150;

void BM_CrowdedStoreFrame(benchmark::State& state) {
    const int customers = static_cast<int>(state.range(0));
    std::unique_ptr<CrowdedStore>& cached = Cached();
    if (!cached || cached->customers != customers) {
        cached.reset();
        cached = std::make_unique<CrowdedStore>(customers);
        // Gone before the engine's own statics, which were made after the cache itself.
        static const bool kFreedAtExit = [] { return std::atexit([] { Cached().reset(); }) == 0; }();
        (void)kFreedAtExit;
    }
    if (!cached->run) {
        state.SkipWithError(cached->error.c_str());
        return;
    }
    bench::StoreRun& run = *cached->run;
    engine::World& world = *run.world;
    Splits splits(world);
    Spacing spacing;
    double total = 0, wall = 0;  // CPU and wall time of the frames
    long frames = 0;
    for (auto _ : state) {
        bench::TopUpCustomers(world);
        run.bot->Tick();
        const Clock::time_point t0 = Clock::now();
        const double cpu0 = ThreadSeconds();
        world.Frame(engine::World::kHeadlessFrame);
        const double cpu = ThreadSeconds() - cpu0;
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(dt);
        wall += dt;
        total += cpu;
        if (++frames % 30 == 0) spacing.Sample(world, cached->spawn);
    }
    const double us = 1e6 * total / static_cast<double>(frames);
    // The splits are wall time (the marks must cost next to nothing), so shares are of the wall.
    auto share = [&](const Split& s) { return 100.0 * s.seconds / wall; };
    state.counters["cpu_us_per_frame"] = us;
    state.counters["nav_pct"] = share(splits.nav);
    state.counters["physics_pct"] = share(splits.physics);
    state.counters["saves_pct"] = share(splits.saves);
    state.counters["rest_pct"] = 100.0 - share(splits.nav) - share(splits.physics) - share(splits.saves);
    const auto* inStore = world.assets().Find<IntValue>("CustomerAmountInStore");
    state.counters["in_store"] = inStore ? inStore->Value : 0;
    if (!spacing.nearest.empty()) {
        state.counters["nearest_min_m"] = *std::min_element(spacing.nearest.begin(), spacing.nearest.end());
        state.counters["nearest_p5_m"] = benchtargets::Quantile(spacing.nearest, 0.05);
        state.counters["nearest_p50_m"] = benchtargets::Median(spacing.nearest);
    }
    if (customers == 150) {
        gFrames150.push_back(us);
        gMedian150 = benchtargets::Median(gFrames150);
        benchtargets::Record("150 customers, frame of 300 us", us, 300);
    } else if (customers == kMostCustomers) {
        benchtargets::Record("500 customers, frame of 1 ms", us, 1000);
        if (gMedian150 > 0)
            benchtargets::Record("growth 150 to 500 customers, of linear", us / gMedian150 / (500.0 / 150.0), 1);
    }
}
// Fixed counts: the target lines take every repetition's figure.
BENCHMARK(BM_CrowdedStoreFrame)
    ->Arg(15)
    ->Arg(50)
    ->Arg(150)
    ->Arg(kMostCustomers)
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
