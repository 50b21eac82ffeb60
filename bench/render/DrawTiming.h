// Times the window's drawing of a world, frame by frame: the scene pass, the UI pass and
// the present, waited for with glFinish. The game's own frame runs between draws, untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/Targets.h"

#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "render/TestScene.h"
#include "render/Window.h"

namespace renderbench {

/// Opens a hidden window (drawing offscreen when there is no display), warms it up, then
/// draws once per benchmark iteration with `step` run before each draw. Sets the counters
/// of_16.7ms (the median frame's share of a 60 Hz frame: a loaded machine's stalls do not
/// drag it), offscreen, msaa and the renderer's name; returns of_16.7ms, or a negative
/// number when no window could be opened. With primitivesOf, each iteration also draws the
/// same frame with primitives in place of the models (untimed for the benchmark) and sets
/// *primitivesOf to that median, so the two compare under the same load.
inline double TimeDraws(benchmark::State& state, engine::World& world, render::WindowOptions options,
                        const std::function<void()>& step, double* primitivesOf = nullptr) {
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
    // The content's sprite styles as the program loads them; the test scene's without content.
    render::SpriteTable sprites = render::TestSceneSprites();
    if (const auto* content = world.FindService<engine::Content>(); content && !content->Folder().empty())
        if (!sprites.LoadFile(content->Folder() + "/ui/sprites.json", &error)) {
            state.SkipWithError(error.c_str());
            return -1;
        }
    window.SetSprites(std::move(sprites));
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

    std::vector<double> frames, plain;
    const auto timed = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        window.Draw(world);
        window.Finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        next();
        const double dt = timed();
        state.SetIterationTime(dt);
        frames.push_back(dt);
        if (primitivesOf) {
            window.SetDrawModels(false);
            plain.push_back(timed());
            window.SetDrawModels(true);
        }
    }
    constexpr double kFrame = 1.0 / 60;
    const double of = benchtargets::Median(frames) / kFrame;
    if (primitivesOf) *primitivesOf = benchtargets::Median(plain) / kFrame;
    state.counters["of_16.7ms"] = of;
    state.counters["offscreen"] = offscreen ? 1 : 0;
    state.counters["msaa"] = window.MsaaSamples();
    state.SetLabel(window.RendererName());
    return of;
}

}  // namespace renderbench
