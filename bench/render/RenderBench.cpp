// Frame cost of the window's drawing: the test scene with props for load, at the default
// 540 x 960 window, on whatever GL the display offers (llvmpipe under xvfb-run). Without a
// display it draws offscreen with the same software renderer. The time is the scene pass,
// the UI pass and the present, waited for with glFinish; the game's own frame is not in it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/common/Targets.h"

#include "engine/core/World.h"
#include "render/TestScene.h"
#include "render/Window.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
    engine::World world;
    render::TestSceneOptions scene;
    scene.extraObjects = static_cast<int>(state.range(0));
    render::BuildTestScene(world, scene);

    render::Window window;
    render::WindowOptions options;
    options.vsync = false;
    options.hidden = true;
    options.msaaSamples = static_cast<int>(state.range(1));
    std::string error;
    bool offscreen = false;
    if (!window.Open(options, &error)) {
        options.allowOffscreen = true;
        offscreen = window.Open(options, &error);
        if (!offscreen) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
    }
    for (int i = 0; i < 10; ++i) {  // warm up: shader compiles, buffer growth
        window.PumpEvents(world);
        world.Frame(engine::World::kHeadlessFrame);
        window.Draw(world);
    }
    window.Finish();

    double seconds = 0;
    for (auto _ : state) {
        window.PumpEvents(world);
        world.Frame(engine::World::kHeadlessFrame);
        const auto t0 = std::chrono::steady_clock::now();
        window.Draw(world);
        window.Finish();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
    }
    constexpr double kFrame = 1.0 / 60;
    state.counters["of_16.7ms"] = benchmark::Counter(seconds / kFrame, benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    state.counters["offscreen"] = offscreen ? 1 : 0;
    state.counters["msaa"] = window.MsaaSamples();
    state.SetLabel(window.RendererName());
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
