// Frame cost of drawing the shipped store at its fullest (every tile bought, the store at its
// customer maximum, the merchant ship docked) in a 540 x 960 window, as BM_RenderFrame
// measures the test scene: the scene pass, the UI pass and the present, waited for with
// glFinish. The bot plays on between draws, a customer coming in whenever one has left, out
// of the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/common/FullStore.h"
#include "bench/common/Targets.h"
#include "engine/core/World.h"
#include "render/Window.h"

namespace {

void BM_RenderFullStore(benchmark::State& state) {
    bench::SharedFullStore& cache = bench::SharedFullStore::Get();
    if (!cache.run) {
        state.SkipWithError(cache.error.c_str());
        return;
    }
    bench::StoreRun& run = *cache.run;
    engine::World& world = *run.world;
    std::string error;
    // Every run starts full again: the ship comes and goes meanwhile.
    if (!bench::PlayUntilFull(run, world.time() + 1800, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    render::Window window;
    render::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    options.hidden = true;
    bool offscreen = false;
    if (!window.Open(options, &error)) {
        options.allowOffscreen = true;
        offscreen = window.Open(options, &error);
        if (!offscreen) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
    }
    auto step = [&] {
        window.PumpEvents(world);
        bench::TopUpCustomers(world);
        run.Step();
    };
    for (int i = 0; i < 10; ++i) {  // warm up: shader compiles, buffer growth
        step();
        window.Draw(world);
    }
    window.Finish();

    double seconds = 0;
    for (auto _ : state) {
        step();
        const auto t0 = std::chrono::steady_clock::now();
        window.Draw(world);
        window.Finish();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
    }
    constexpr double kFrame = 1.0 / 60;
    const double of = seconds / static_cast<double>(state.iterations()) / kFrame;
    state.counters["of_16.7ms"] = of;
    benchtargets::Record("full store drawn at 540 x 960, of 16.7 ms", of, 0.5);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    state.counters["offscreen"] = offscreen ? 1 : 0;
    state.counters["msaa"] = window.MsaaSamples();
    state.SetLabel(window.RendererName());
}

// Some 2 s a run; a fixed count, as the target line takes every run's figure.
BENCHMARK(BM_RenderFullStore)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
