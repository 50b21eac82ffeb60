// Frame cost of drawing the shipped store at its fullest (every tile bought, the store at its
// customer maximum, the merchant ship docked) in a 540 x 960 window, as BM_RenderFrame
// measures the test scene: the scene pass, the UI pass and the present, waited for with
// glFinish; the median frame, and beside it the same frames with primitives for models. The bot plays on between draws,
// a customer coming in whenever one has left, out of the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/common/FullStore.h"
#include "bench/common/Targets.h"
#include "bench/render/DrawTiming.h"
#include "engine/core/World.h"

namespace {

void BM_RenderFullStore(benchmark::State& state) {
    std::string error;
    bench::StoreRun* full = bench::SharedFullStore::Full(&error);
    if (!full) {
        state.SkipWithError(error.c_str());
        return;
    }
    bench::StoreRun& run = *full;
    engine::World& world = *run.world;

    render::WindowOptions options;
    options.width = 540;
    options.height = 960;
    double primitives = 0;
    const double of = renderbench::TimeDraws(
        state, world, options,
        [&] {
            bench::TopUpCustomers(world);
            run.Step();
        },
        &primitives);
    if (of < 0) return;
    benchtargets::Record("full store drawn at 540 x 960, of 16.7 ms", of, 0.5);
    // Where the drawing is headed once the look is in: a third of a frame.
    benchtargets::Record("full store drawn at 540 x 960, of 16.7 ms (speed)", of, 0.35);
    // The same frames drawn with primitives in place of the models, in between: the models'
    // cost as a ratio that the machine's load mostly cancels out of.
    state.counters["primitives_of_16.7ms"] = primitives;
    state.counters["models_vs_primitives"] = primitives > 0 ? of / primitives : 0;
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}

// Some 2 s a run; a fixed count, as the target line takes every run's figure.
BENCHMARK(BM_RenderFullStore)->Iterations(240)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
