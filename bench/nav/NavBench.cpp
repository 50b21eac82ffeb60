// Navigation costs: building a level's mesh, nearest-point queries, a walking crowd.
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>

namespace {

// Every heap allocation, ours through operator new and Detour's through its hook.
std::atomic<long long> gAllocations{0};

// Detour takes its memory through here, and the hint is ignored. A failed malloc reaches Detour as
// null, whereas operator new below throws.
void* CountedDetourAlloc(size_t size, dtAllocHint) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

// The flag's value matters to nobody; its initializer installs the hook during static
// initialization, ahead of the benchmarks, so the meshes they build are counted.
const bool kDetourHooked = [] {
    dtAllocSetCustom(CountedDetourAlloc, std::free);
    return true;
}();

}  // namespace

// Out of line, so the compiler does not pair an inlined new with a free and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    // Relaxed order is enough, since the counter is only a tally and no other data is published
    // through it.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single form, so an array allocation is counted once. The deletes below must all
// use free, because the memory comes from malloc.
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

// A flat 60 x 60 ground with 20 box obstacles spread over it.
engine::NavBuildInput Level() {
    engine::NavBuildInput in;
    // Centre and half extents: the slab reaches from -30 to 30 in x and z, and its top lies at y =
    // 0, the height WalkablePoints samples at.
    in.walkable.push_back({glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(30.0f, 0.5f, 30.0f)});
    // The fixed seed gives the same level on each call, so the benchmarks here all work on the
    // same ground.
    std::mt19937 rng(7);
    // Obstacles stay on the ground: a centre at 24 plus the corner reach of a turned box with half
    // size 2 (about 2.83) ends below 27, inside the edge at 30. They may overlap one another.
    std::uniform_real_distribution<float> pos(-24.0f, 24.0f);
    std::uniform_real_distribution<float> size(0.5f, 2.0f);
    std::uniform_real_distribution<float> yaw(0.0f, 90.0f);
    for (int i = 0; i < 20; ++i) {
        in.obstacles.push_back(engine::NavBox::FromYaw(glm::vec3(pos(rng), 1.0f, pos(rng)),
                                                       glm::vec3(size(rng), 1.0f, size(rng)), yaw(rng)));
    }
    return in;
}

// Draws random spots and keeps those with mesh within 0.5 of them, until count are found. The mesh
// must already be built and have walkable ground, or the loop does not end.
std::vector<glm::vec3> WalkablePoints(const engine::NavMesh& mesh, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-29.0f, 29.0f);
    std::vector<glm::vec3> points;
    while (static_cast<int>(points.size()) < count) {
        glm::vec3 hit;
        if (mesh.SamplePosition(glm::vec3(coord(rng), 0.0f, coord(rng)), 0.5f, &hit)) {
            points.push_back(hit);
        }
    }
    return points;
}

void BM_BuildMesh60x60With20Obstacles(benchmark::State& state) {
    const engine::NavBuildInput in = Level();
    // Read after Level() so the input's own vectors stay out of the count per build.
    const long long before = gAllocations.load(std::memory_order_relaxed);
    int polygons = 0;
    for (auto _ : state) {
        // A new mesh each round, so its construction and destruction belong to the measured time.
        engine::NavMesh mesh;
        const std::string err = mesh.Build(in);
        if (!err.empty()) {
            state.SkipWithError(err.c_str());
            return;
        }
        polygons = mesh.PolygonCount();
        benchmark::DoNotOptimize(polygons);
    }
    // Also shows the allocation counter sees both operator new and Detour's allocations.
    state.counters["allocs_per_build"] = static_cast<double>(gAllocations.load(std::memory_order_relaxed) - before) /
                                         static_cast<double>(state.iterations());
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildMesh60x60With20Obstacles)->Unit(benchmark::kMillisecond);

void BM_SamplePosition(benchmark::State& state) {
    engine::NavMesh mesh;
    mesh.Build(Level());
    const float maxDistance = static_cast<float>(state.range(0));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-29.0f, 29.0f);
    std::vector<glm::vec3> probes;
    // The probes are drawn beforehand to keep the random generator out of the timing. Their number
    // must remain a power of two for the mask below: query 1024 wraps to probe 0.
    for (int i = 0; i < 1024; ++i) {
        probes.push_back(glm::vec3(coord(rng), 0.5f, coord(rng)));
    }
    size_t i = 0;
    for (auto _ : state) {
        glm::vec3 hit;
        benchmark::DoNotOptimize(mesh.SamplePosition(probes[i++ & 1023], maxDistance, &hit));
    }
}
BENCHMARK(BM_SamplePosition)->Arg(1)->Arg(10);

// A crowd walking between random walkable points, each re-targeted when it arrives, as
// characters do. Timed: Update alone, and separately the arrival checks of every agent.
struct WalkingCrowd {
    // Declared before the crowd, which is built from it, so the crowd is destroyed first.
    engine::NavMesh mesh;
    std::unique_ptr<engine::NavCrowd> crowd;
    std::vector<engine::AgentId> agents;
    // Game seconds since the agent's last target was set, at the same index as in agents.
    std::vector<float> walkingFor;
    std::vector<glm::vec3> targets;
    size_t nextTarget = 0;
    long long arrivals = 0;

    explicit WalkingCrowd(int count) {
        mesh.Build(Level());
        crowd = std::make_unique<engine::NavCrowd>(mesh, count, 0.5f);
        targets = WalkablePoints(mesh, 1024, 11);
        const std::vector<glm::vec3> starts = WalkablePoints(mesh, count, 5);
        for (const glm::vec3& p : starts) {
            agents.push_back(crowd->AddAgent(p, engine::AgentParams{}));
            // Must be in place before Retarget, which writes this agent's entry.
            walkingFor.push_back(0.0f);
            Retarget(agents.size() - 1);
        }
    }

    // Agents share one cursor through the targets, which starts over after the last of them.
    void Retarget(size_t i) {
        crowd->SetDestination(agents[i], targets[nextTarget++ % targets.size()]);
        walkingFor[i] = 0.0f;
    }

    // Call once per crowd Update: each call adds one frame to every agent's walking time.
    void CheckArrivals() {
        for (size_t i = 0; i < agents.size(); ++i) {
            walkingFor[i] += kFrame;
            const engine::AgentId id = agents[i];
            const bool arrived =
                !crowd->PathPending(id) && crowd->RemainingDistance(id) < 0.5f && !crowd->IsStopped(id);
            if (arrived) {
                arrivals++;
            }
            // Give up on a target after a long while, as a jammed character would be re-sent.
            if (arrived || walkingFor[i] > 40.0f) {
                // Giving up, after some 2400 frames, also sends the agent on but does not count as
                // an arrival.
                Retarget(i);
            }
        }
    }
};

void BM_CrowdUpdate(benchmark::State& state) {
    WalkingCrowd world(static_cast<int>(state.range(0)));
    // Five game seconds of walking first, so the measurement does not begin with every agent at
    // its start point.
    for (int i = 0; i < 300; ++i) {
        world.crowd->Update(kFrame);
        world.CheckArrivals();
    }
    world.arrivals = 0;
    long long allocations = 0;
    long long frames = 0;
    double updateSeconds = 0.0;
    for (auto _ : state) {
        // The two counter reads enclose Update alone; what CheckArrivals allocates when it sets
        // new destinations is left out.
        const long long before = gAllocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        world.crowd->Update(kFrame);
        const auto end = std::chrono::steady_clock::now();
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        frames++;
        const double seconds = std::chrono::duration<double>(end - start).count();
        updateSeconds += seconds;
        state.SetIterationTime(seconds);
        world.CheckArrivals();
    }
    // Mean update time as a share of a 60 Hz frame: 200 microseconds gives 0.012.
    state.counters["frame_fraction"] = updateSeconds / static_cast<double>(frames) / kFrameBudgetSeconds;
    state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(frames);
    // Per second of game time, not of wall time: 5 arrivals in 600 frames are 0.5 per second.
    state.counters["arrivals_per_s"] = static_cast<double>(world.arrivals) / (static_cast<double>(frames) * kFrame);
}
BENCHMARK(BM_CrowdUpdate)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CrowdArrivalChecks(benchmark::State& state) {
    WalkingCrowd world(static_cast<int>(state.range(0)));
    for (int i = 0; i < 300; ++i) {
        world.crowd->Update(kFrame);
        world.CheckArrivals();
    }
    for (auto _ : state) {
        // Moves the crowd outside the timing, so each round checks agents that have just been
        // updated.
        world.crowd->Update(kFrame);
        const auto start = std::chrono::steady_clock::now();
        int arrived = 0;
        for (engine::AgentId id : world.agents) {
            // The same test as in CheckArrivals, without the walking times and retargeting; keep
            // the two in step.
            arrived += !world.crowd->PathPending(id) && world.crowd->RemainingDistance(id) < 0.5f &&
                       !world.crowd->IsStopped(id);
        }
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(arrived);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The retargeting happens here, after the clock has stopped, and keeps the crowd walking
        // for the next round.
        world.CheckArrivals();
    }
}
BENCHMARK(BM_CrowdArrivalChecks)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
