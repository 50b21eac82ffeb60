// Cost of one frame over many objects whose components do nothing: the engine's own
// overhead per frame (update lists, physics steps, routines, delayed calls).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"

namespace {

struct Idle : engine::Component {
    void Update() override { benchmark::ClobberMemory(); }
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

void BM_FrameIdleObjects(benchmark::State& state) {
    engine::World world;
    const int n = static_cast<int>(state.range(0));
    engine::GameObject* root = world.CreateObject("Root");
    for (int i = 0; i < n; ++i) {
        engine::GameObject* o = world.CreateObject("Obj" + std::to_string(i), i % 10 == 0 ? nullptr : root);
        o->AddComponent<Idle>();
        o->AddComponent<Idle>();
    }
    world.Advance(0.1);
    for (auto _ : state) world.Frame(engine::World::kHeadlessFrame);
    const double frameBudgetSeconds = 1.0 / 60.0;
    state.counters["objects"] = n;
    state.counters["pct_of_frame"] = benchmark::Counter(
        frameBudgetSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameIdleObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
