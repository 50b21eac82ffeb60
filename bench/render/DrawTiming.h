// Times the window's drawing of a world, frame by frame: the scene pass, the UI pass and
// the present, waited for with glFinish. The game's own frame runs between draws, untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "render/Window.h"

namespace renderbench {

/// Opens a hidden window (drawing offscreen when there is no display), warms it up, then
/// draws once per benchmark iteration with `step` run before each draw. Sets the counters
/// of_16.7ms, offscreen, msaa and the renderer's name; returns of_16.7ms (a share of a
/// 60 Hz frame), or a negative number when no window could be opened.
inline double TimeDraws(benchmark::State& state, engine::World& world, render::WindowOptions options,
                        const std::function<void()>& step) {
    render::Window window;
    options.vsync = false;
    options.hidden = true;
    options.keepFrames = 0;  // drawn as a shown window draws: straight into the window
    std::string error;
    bool offscreen = false;
    if (!window.Open(options, &error)) {
        options.allowOffscreen = true;
        offscreen = window.Open(options, &error);
        if (!offscreen) {
            state.SkipWithError(("no window: " + error).c_str());
            return -1;
        }
    }
    // The models the world's content names, as a window run loads them at start.
    if (const auto* content = world.FindService<engine::Content>(); content && !content->Folder().empty())
        if (!window.LoadModels(content->Folder() + "/models", content->ModelNames(), &error)) {
            state.SkipWithError(error.c_str());
            return -1;
        }
    const auto next = [&] {
        window.PumpEvents(world);
        step();
    };
    for (int i = 0; i < 10; ++i) {  // warm up: shader compiles, buffer growth
        next();
        window.Draw(world);
    }
    window.Finish();

    double seconds = 0;
    for (auto _ : state) {
        next();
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
    state.counters["offscreen"] = offscreen ? 1 : 0;
    state.counters["msaa"] = window.MsaaSamples();
    state.SetLabel(window.RendererName());
    return of;
}

}  // namespace renderbench
