// The store's frame as it fills and as it grows: the full store with 15 to 500 customers in it
// (past the 15 its queues hold, the rest roam), and with 1, 4 and 16 times its stations at its
// own customer maximum. The frame's CPU time is split into navigation, physics, saves and the
// rest (updates, routines, tweens), and the crowd's spacing is measured: each customer's
// nearest other customer, smallest, 5th percentile and median (a crowd must not get cheap by
// walking through itself). The bot plays before each frame, out of the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "StartGame.h"
#include "bench/common/FullStore.h"
#include "bench/common/Targets.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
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

// The scene's roots that hold the stations customers and workers go to: fields with their
// beds, shelves with their queues, registers with their piles, trees.
constexpr const char* kStationRoots[] = {"Fields", "Shelves", "Registers", "Trees"};

/// Every "<from>/..." path in a copy of the scene's description points into the copy
/// instead. What the copy saves is marked after it is built (a template marks nothing).
void Repath(engine::Json& j, const std::string& from, const std::string& to) {
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        if (text.rfind(from + "/", 0) == 0) j = to + text.substr(from.size());
        return;
    }
    if (j.is_object()) {
        j.erase("persistActive");
        j.erase("persist");
    }
    if (j.is_array() || j.is_object())
        for (auto& v : j) Repath(v, from, to);
}

/// The copy saves what the scene's own stations under `root` save: the same members and
/// active states, under the copy's paths.
void MarkCopyPersisted(engine::World& world, const std::string& root, const std::string& copy) {
    auto& marks = world.Service<engine::PersistMarks>();
    const std::string prefix = root + "/";
    auto twinOf = [&](const engine::GameObject* o) -> engine::GameObject* {
        const std::string path = o ? o->Path() : "";
        return path.rfind(prefix, 0) == 0 ? world.FindByPath(copy + path.substr(root.size())) : nullptr;
    };
    for (size_t i = 0, n = marks.actives.size(); i < n; ++i)
        if (engine::GameObject* twin = twinOf(marks.actives[i].object.Get()))
            marks.actives.push_back({twin, twin->Path() + "|active"});
    for (size_t i = 0, n = marks.members.size(); i < n; ++i) {
        const engine::PersistMarks::Member m = marks.members[i];  // the list grows below
        const engine::Component* c = m.component.Get();
        engine::GameObject* twin = twinOf(c ? c->gameObject() : nullptr);
        if (engine::Component* tc = twin ? m.owner->FindComponentOn(*twin) : nullptr)
            marks.members.push_back({tc, m.owner, m.field, twin->Path() + "|" + tc->TypeName() + "|" + m.field->name});
    }
}

/// Adds copies of the stations until there are `times` as many, built from the scene's own
/// description, each station switched on (the full store has every tile bought). The copies
/// stand where the originals stand: the ground, the navigation mesh and the walks stay the
/// full store's, so what grows is what stations cost themselves (their updates, triggers and
/// saves) and the customers' and workers' choice among more of them. They announce
/// themselves as they start, as the store's own do when their tile is bought.
bool AddStationCopies(engine::World& world, int times, std::string* error) {
    const std::string file = std::string(FARM_CONTENT) + "/scenes/Store.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const engine::Json scene = engine::Json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
    if (!in || scene.is_discarded() || !scene.contains("objects")) {
        *error = "cannot read the scene " + file;
        return false;
    }
    engine::Content& content = world.Service<engine::Content>();
    for (const char* root : kStationRoots) {
        const auto found = std::find_if(scene["objects"].begin(), scene["objects"].end(),
                                        [&](const engine::Json& o) { return o.value("name", "") == root; });
        if (found == scene["objects"].end()) {
            *error = std::string("the scene has no ") + root;
            return false;
        }
        for (int k = 2; k <= times; ++k) {
            const std::string name = std::string(root) + "Copy" + std::to_string(k);
            engine::Json tree = *found;
            tree["name"] = name;
            Repath(tree, root, name);
            for (engine::Json& station : tree["children"]) station["active"] = true;
            const engine::JsonTemplate copy(name, file, std::move(tree), &content);
            engine::GameObject* built = copy.BuildChecked(world, nullptr, error);
            if (!built) return false;
            MarkCopyPersisted(world, root, name);
            world.Wake(built);
        }
    }
    return true;
}

/// The full store with room in the crowd for the most customers measured, with `stations`
/// times its stations; `wanted` customers, or the store's own maximum when that is more.
struct CrowdedStore {
    bench::TempSaveDir dir;
    std::unique_ptr<bench::StoreRun> run;  // after dir: it goes first
    int wanted = 0, stations = 1;
    int customers = 0;  // the store's maximum, as set
    glm::vec3 spawn{0};
    std::string error;

    CrowdedStore(int wantedCustomers, int timesStations) : wanted(wantedCustomers), stations(timesStations) {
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
        if (!bench::PlayUntilFull(*run, 7200, &error) || !AddStationCopies(world, stations, &error)) {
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
        // In, one a frame, then some seconds for them to spread out. Stations raise the
        // maximum as they start (each adds the customers it serves), so it is read each frame.
        for (int i = 0; i < maxInStore->Value + 600; ++i) {
            bench::TopUpCustomers(world);
            run->Step();
        }
        customers = maxInStore->Value;
    }
};

/// The store of the last benchmark run, kept while the next one wants the same.
CrowdedStore* StoreFor(benchmark::State& state, int customers, int stations) {
    static std::unique_ptr<CrowdedStore> cached;
    if (!cached || cached->wanted != customers || cached->stations != stations) {
        cached.reset();
        cached = std::make_unique<CrowdedStore>(customers, stations);
        // Gone before the engine's own statics, which were made after the cache itself.
        static const bool kFreedAtExit = [] { return std::atexit([] { cached.reset(); }) == 0; }();
        (void)kFreedAtExit;
    }
    if (!cached->run) {
        state.SkipWithError(cached->error.c_str());
        return nullptr;
    }
    return cached.get();
}

/// What the frames of one benchmark came to: CPU time a frame (us) and the counters.
double MeasureFrames(benchmark::State& state, CrowdedStore& store) {
    bench::StoreRun& run = *store.run;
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
        if (++frames % 30 == 0) spacing.Sample(world, store.spawn);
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
    return us;
}

double gMedian150 = 0;  // this run's figure for 150 customers, for the growth to 500
std::vector<double> gFrames150;

void BM_CrowdedStoreFrame(benchmark::State& state) {
    const int customers = static_cast<int>(state.range(0));
    CrowdedStore* store = StoreFor(state, customers, 1);
    if (!store) return;
    const double us = MeasureFrames(state, *store);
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

std::vector<double> gFramesOneStore;  // this run's figures at the store's own stations

// The full store at its own customer maximum with 1, 4 and 16 times its stations. No target:
// the growth against linear is shown beside each figure.
void BM_StationsFrame(benchmark::State& state) {
    const int stations = static_cast<int>(state.range(0));
    CrowdedStore* store = StoreFor(state, 0, stations);
    if (!store) return;
    const double us = MeasureFrames(state, *store);
    state.counters["customers"] = store->customers;
    if (stations == 1) gFramesOneStore.push_back(us);
    if (!gFramesOneStore.empty())
        state.counters["growth_of_linear"] = us / benchtargets::Median(gFramesOneStore) / stations;
}
BENCHMARK(BM_StationsFrame)->Arg(1)->Arg(4)->Arg(16)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
