// Frame cost of the window's drawing: the test scene with props for load, at the default
// 540 x 960 window, on whatever GL the display offers (llvmpipe under xvfb-run). Without a
// display it draws offscreen with the same software renderer. The time is the scene pass,
// the UI pass and the present, waited for with glFinish; the game's own frame is not in it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/Targets.h"
#include "bench/render/DrawTiming.h"

#include "engine/core/World.h"
#include "render/TestScene.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
    engine::World world;
    render::TestSceneOptions scene;
    scene.extraObjects = static_cast<int>(state.range(0));
    render::BuildTestScene(world, scene);

    render::WindowOptions options;
    options.msaaSamples = static_cast<int>(state.range(1));
    renderbench::TimeDraws(state, world, options, [&] { world.Frame(engine::World::kHeadlessFrame); });
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}

// ~300 scene objects in all (the scene's own ~45 plus props): the window's default
// multisampling (msaa:-1, none on a software renderer), then 4x forced.
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"props", "msaa"})
    ->Args({255, -1})
    ->Args({255, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return benchtargets::RunAndPrint(argc, argv); }
