// Cost of one frame over many objects whose components do nothing: the engine's own
// overhead per frame (update lists, physics steps, routines, delayed calls).
#include <benchmark/benchmark.h>

#include <chrono>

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
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Frame(engine::World::kHeadlessFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["objects"] = n;
    // Share of a 16.7 ms frame, in per cent.
    state.counters["frame_pct"] = 100.0 * seconds / static_cast<double>(state.iterations()) * 60.0;
}
BENCHMARK(BM_FrameIdleObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
