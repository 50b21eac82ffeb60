// The tween scheduler against tweeny stepping the same tweens: 10,000 position tweens, each
// on its own transform, out-quad, 1,000 frames of 1/60 s. Prints the cost of one tween
// update for both, their ratio, and the heap allocations made per frame once running.
#include <cstdint>  // tweeny's headers use the fixed-width types without including this

#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Transform.h"
#include "engine/tween/TweenScheduler.h"

// Every heap allocation in the process goes through here, so a frame can be checked for them.
static uint64_t gAllocations = 0;

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// Out of line, or the compiler sees free() meet memory from new and warns.
[[gnu::noinline]] static void FreeBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { FreeBlock(p); }
void operator delete[](void* p) noexcept { FreeBlock(p); }
void operator delete(void* p, std::size_t) noexcept { FreeBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { FreeBlock(p); }

namespace {

using engine::Transform;

constexpr int kTweens = 10000;
constexpr int kFrames = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kDuration = 20.0f;  // longer than the 1,000 frames, so every tween moves in every frame

glm::vec3 StartOf(int i) { return {static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)}; }
glm::vec3 EndOf(int i) { return StartOf(i) + glm::vec3(3.0f, 1.0f + static_cast<float>(i % 7), -2.0f); }

std::vector<std::unique_ptr<Transform>> MakeTransforms() {
    std::vector<std::unique_ptr<Transform>> ts;
    ts.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        ts.push_back(std::make_unique<Transform>(nullptr));
        ts.back()->SetPosition(StartOf(i));
    }
    return ts;
}

// Allocations per frame of the last benchmark run, by benchmark name.
std::map<std::string, double> gAllocsPerFrame;

void BM_TweenScheduler(benchmark::State& state) {
    auto ts = MakeTransforms();
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tweens = std::make_unique<engine::TweenScheduler>();
        for (int i = 0; i < kTweens; ++i) {
            ts[static_cast<size_t>(i)]->SetPosition(StartOf(i));
            tweens->Move(*ts[static_cast<size_t>(i)], EndOf(i), kDuration).SetEase(engine::Ease::OutQuad);
        }
        const uint64_t before = gAllocations;
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) tweens->Update(kDt, engine::TweenUpdate::Frame);
        state.PauseTiming();
        allocations += gAllocations - before;
        frames += kFrames;
        benchmark::DoNotOptimize(ts.back()->position());
        tweens.reset();
        state.ResumeTiming();
    }
    gAllocsPerFrame["BM_TweenScheduler"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_Tweeny(benchmark::State& state) {
    using Tw = tweeny::tween<float, float, float>;
    auto ts = MakeTransforms();
    const float dp = kDt / kDuration;  // tweeny steps by a fraction of the whole
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Tw> tw;
        tw.reserve(kTweens);
        for (int i = 0; i < kTweens; ++i) {
            const glm::vec3 a = StartOf(i), b = EndOf(i);
            ts[static_cast<size_t>(i)]->SetPosition(a);
            tw.push_back(tweeny::from(a.x, a.y, a.z)
                             .to(b.x, b.y, b.z)
                             .during(static_cast<uint16_t>(kDuration * 1000))
                             .via(tweeny::easing::quadraticOut));
        }
        const uint64_t before = gAllocations;
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < kTweens; ++i) {
                const auto& v = tw[static_cast<size_t>(i)].step(dp);
                ts[static_cast<size_t>(i)]->SetPosition({v[0], v[1], v[2]});
            }
        }
        state.PauseTiming();
        allocations += gAllocations - before;
        frames += kFrames;
        benchmark::DoNotOptimize(ts.back()->position());
        tw.clear();
        state.ResumeTiming();
    }
    gAllocsPerFrame["BM_Tweeny"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

BENCHMARK(BM_TweenScheduler)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tweeny)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the medians (or the single runs) so the summary can compare them.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.function_name;
            const bool median = r.aggregate_name == "median";
            if (!median && (r.run_type == Run::RT_Aggregate || medians_.count(name))) continue;
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            nsPerUpdate_[name] = seconds * 1e9 / (static_cast<double>(kTweens) * kFrames);
            if (median) medians_[name] = true;
        }
    }
    const std::map<std::string, double>& NsPerUpdate() const { return nsPerUpdate_; }

private:
    std::map<std::string, double> nsPerUpdate_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Medians of five runs unless the command line says otherwise.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                            const_cast<char*>("--benchmark_display_aggregates_only=true")};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& ns = reporter.NsPerUpdate();
    const auto ours = ns.find("BM_TweenScheduler"), theirs = ns.find("BM_Tweeny");
    std::printf("\n%d tweens x %d frames, out-quad, one transform each\n", kTweens, kFrames);
    if (ours != ns.end()) {
        std::printf("  scheduler : %7.2f ns per tween update, %.3f heap allocations per frame\n", ours->second,
                    gAllocsPerFrame["BM_TweenScheduler"]);
    }
    if (theirs != ns.end()) {
        std::printf("  tweeny    : %7.2f ns per tween update, %.3f heap allocations per frame\n", theirs->second,
                    gAllocsPerFrame["BM_Tweeny"]);
    }
    if (ours != ns.end() && theirs != ns.end()) {
        const double ratio = ours->second / theirs->second;
        std::printf("  ratio scheduler / tweeny = %.3f (target <= 1.0: %s)\n", ratio, ratio <= 1.0 ? "met" : "NOT met");
    }
    return 0;
}
