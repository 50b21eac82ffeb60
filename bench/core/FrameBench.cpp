// Cost of one frame over many objects whose components do nothing: the engine's own
// overhead per frame (update lists, physics steps, routines, delayed calls).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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

// The store's usual mix: per object one component with an Update and one holding data only.
// Listed: the world knows their classes and calls only the Updates. Unlisted: the same
// classes attached as plain components, so every hook is called (the cost without the lists).
template <int Tag>
struct Busy : engine::Component {
    void Update() override { benchmark::ClobberMemory(); }
};
template <int Tag>
struct Data : engine::Component {
    int value = 0;
};
template <bool Listed>
void FrameMixedHooks(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* o = world.CreateObjectQuiet("Obj" + std::to_string(i));
        if constexpr (Listed) {
            o->AttachQuiet(std::make_unique<Busy<0>>());
            o->AttachQuiet(std::make_unique<Data<0>>());
        } else {
            o->AttachQuiet(std::unique_ptr<engine::Component>(std::make_unique<Busy<1>>().release()));
            o->AttachQuiet(std::unique_ptr<engine::Component>(std::make_unique<Data<1>>().release()));
        }
        world.Wake(o);
    }
    world.Advance(0.1);
    for (auto _ : state) world.Frame(engine::World::kHeadlessFrame);
    state.counters["objects"] = 1000;
}
void BM_FrameMixedHooksListed(benchmark::State& state) { FrameMixedHooks<true>(state); }
void BM_FrameMixedHooksUnlisted(benchmark::State& state) { FrameMixedHooks<false>(state); }
BENCHMARK(BM_FrameMixedHooksListed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMixedHooksUnlisted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
