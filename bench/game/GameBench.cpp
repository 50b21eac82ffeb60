// The shipped game as a whole: an hour of bot play and the start-up, both run as the farmstore
// program itself (so wall time and peak memory are the program's own, not this process's),
// and the frame cost of the full store in process, the bot ticking before each frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Progress.h"
#include "bench/common/FullStore.h"
#include "bench/common/Targets.h"
#include "bench/game/CountingAlloc.h"
#include "bench/game/FrameStages.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

extern char** environ;

namespace {

constexpr double kFrame = 1.0 / 60;

struct ChildRun {
    bool ok = false;
    std::string error;
    std::string out;  // standard output
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user + system
    long maxRssKb = 0;
};

/// Runs farmstore with these arguments, its standard error discarded, and times it from
/// before the spawn to after its exit.
ChildRun RunFarmstore(const std::vector<std::string>& args) {
    ChildRun r;
    std::vector<std::string> all{FARMSTORE_EXE, "--content", FARM_CONTENT};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        r.error = "pipe failed";
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        r.error = std::string("cannot start ") + FARMSTORE_EXE;
        return r;
    }
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    const pid_t waited = wait4(pid, &status, 0, &usage);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (waited != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.error = "farmstore failed (status " + std::to_string(status) + ")";
        return r;
    }
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + 1e-6 * static_cast<double>(tv.tv_usec);
    };
    r.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    r.maxRssKb = usage.ru_maxrss;  // kilobytes on Linux
    r.ok = true;
    return r;
}

/// The frame count of the summary line ("done: 3600 game seconds, N frames"), or -1.
long FramesRun(const std::string& out) {
    const size_t done = out.rfind("done: ");
    if (done == std::string::npos) return -1;
    const size_t comma = out.find(", ", done);
    return comma == std::string::npos ? -1 : std::atol(out.c_str() + comma + 2);
}

// An hour of game time from a fresh save, the bot playing, exactly as
// `farmstore --headless --autoplay --seconds 3600` runs it. The program runs as a child so
// its peak resident memory (wait4) is its own and not this process's, which also holds the
// full store of the other benchmarks. Its wall time includes start-up (some 40 ms).
void BM_HourOfPlay(benchmark::State& state) {
    constexpr double kSeconds = 3600;
    for (auto _ : state) {
        bench::TempSaveDir dir;
        const ChildRun r =
            RunFarmstore({"--headless", "--autoplay", "--seconds", "3600", "--fresh", "--save-dir", dir.path.string()});
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        if (FramesRun(r.out) != static_cast<long>(kSeconds * 60)) {
            state.SkipWithError("the run did not play 216000 frames");
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        const double xReal = kSeconds / r.wallSeconds;
        const double peakMb = static_cast<double>(r.maxRssKb) / 1024.0;
        state.counters["x_real_time"] = xReal;
        state.counters["peak_MB"] = peakMb;
        state.counters["cores"] = r.cpuSeconds / r.wallSeconds;  // ~1: it runs on one thread
        // Game time per second of the program's own CPU time: what the wall-time figure reads on
        // a core of its own, so a loaded machine (cores well below 1) shows what it costs.
        state.counters["x_cpu_time"] = r.cpuSeconds > 0 ? kSeconds / r.cpuSeconds : 0;
        benchtargets::Record("hour of play, times real time", xReal, 100, /*atLeast=*/true);
        // The game runs on one thread, so this is the one-core speed the engine aims for.
        benchtargets::Record("hour of play on one core, times real time", xReal, 1000, /*atLeast=*/true);
        benchtargets::Record("hour of play, peak resident MB", peakMb, 150);
    }
}
BENCHMARK(BM_HourOfPlay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Process start to exit for one headless frame from a fresh save: loading the program, the
// save, the content and the scene, the frame, the save's commit. (--seconds 0.0167 would run
// two frames: the loop goes on while the game time is below it, and 1/60 s is.)
void BM_StartupToFirstFrame(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        bench::TempSaveDir dir;
        const ChildRun r =
            RunFarmstore({"--headless", "--fresh", "--save-dir", dir.path.string(), "--seconds", "0.0166"});
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        if (FramesRun(r.out) != 1) {
            state.SkipWithError(("expected one frame: " + r.out).c_str());
            return;
        }
        state.SetIterationTime(r.wallSeconds);
        seconds += r.wallSeconds;
    }
    const double of200 = seconds / static_cast<double>(state.iterations()) / 0.2;
    state.counters["of_200ms"] = of200;
    benchtargets::Record("start-up to first frame, of 200 ms", of200, 1);
}
// A fixed count: the target lines take every run's figure, so there are no trial runs.
BENCHMARK(BM_StartupToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The part of the start-up inside the program (save, content, scene, the first frame), in
// this process: the rest of the figure above is the program's loading and exit.
void BM_StartupInProcess(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        bench::TempSaveDir dir;
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<bench::StoreRun> run = bench::LoadStore(dir.path.string(), 1, &error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
        run->world->Frame(engine::World::kHeadlessFrame);
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(dt);
        seconds += dt;
    }
    state.counters["of_200ms"] = seconds / static_cast<double>(state.iterations()) / 0.2;
}
BENCHMARK(BM_StartupInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Allocations of the frames measured: a steady frame (nobody coming, going or being built)
// allocates nothing, so the median frame is expected to make none.
struct FrameAllocations {
    std::vector<double> perFrame;
    void Reserve(size_t n) { perFrame.reserve(n); }
    void Add(uint64_t n) { perFrame.push_back(static_cast<double>(n)); }
    void Report(benchmark::State& state, const std::string& what) const {
        double total = 0, zero = 0;
        for (double n : perFrame) {
            total += n;
            zero += n == 0 ? 1 : 0;
        }
        const auto frames = static_cast<double>(perFrame.size());
        state.counters["allocs_p50"] = benchtargets::Median(perFrame);
        state.counters["allocs_mean"] = frames > 0 ? total / frames : 0;
        state.counters["no_alloc_pct"] = frames > 0 ? 100.0 * zero / frames : 0;
        benchtargets::Record(what, benchtargets::Median(perFrame), 0);
    }
};

// Counters every full-store frame benchmark shows beside its timing.
void StoreCounters(benchmark::State& state, engine::World& world, const std::vector<double>& frames, long fullFrames) {
    state.counters["max_of_16.7ms"] = *std::max_element(frames.begin(), frames.end()) / kFrame;
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
    using farm::_01_Scripts::GameDataSystemScripts::IntValue;
    if (const auto* max = world.assets().Find<IntValue>("CustomerMaxInStore"))
        state.counters["customer_max"] = max->Value;
    // Share of the frames that found the store still full (the ship comes and goes).
    state.counters["full_pct"] = 100.0 * static_cast<double>(fullFrames) / static_cast<double>(frames.size());
    state.counters["built_at_s"] = bench::SharedFullStore::Get().builtAt;
    state.counters["log_lines"] = static_cast<double>(engine::Log::Get().Entries().size());  // warnings and errors
}

/// What every full-store frame benchmark keeps: the shared store full again, its frame
/// probe, and each frame's time and allocations, sized for the benchmark's iterations.
class FullStoreFrames {
public:
    explicit FullStoreFrames(benchmark::State& state) : state_(state) {
        std::string error;
        run_ = bench::SharedFullStore::Full(&error);
        if (!run_) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto n = static_cast<size_t>(state.max_iterations);
        frames_.reserve(n);
        allocs_.Reserve(n);
        probe_ = std::make_unique<benchstages::Probe>(*run_->world);
        probe_->Reserve(n);
    }

    /// False when the store could not be had (the benchmark is skipped).
    bool Ready() const { return run_ != nullptr; }
    engine::World& world() { return *run_->world; }
    const std::vector<double>& frames() const { return frames_; }

    /// The bot decides, and a customer comes in whenever one has left, as in a full store.
    void Play() {
        bench::TopUpCustomers(world());
        run_->bot->Tick();
    }

    /// One world frame, timed in its parts, with its allocations counted: its time is the
    /// iteration's.
    double Frame() {
        double dt = 0;
        {
            benchalloc::Counting counting;
            const uint64_t a0 = benchalloc::ThisThread();
            dt = probe_->Frame();
            allocs_.Add(benchalloc::ThisThread() - a0);
        }
        state_.SetIterationTime(dt);
        frames_.push_back(dt);
        // Whether the store is still full, once a game second.
        if (frames_.size() % 60 == 0) fullFrames_ += bench::IsStoreFull(world()) ? 60 : 0;
        return dt;
    }

    /// The counters every one shows; with allocationsTarget, the allocation target line too.
    void Report(const char* allocationsTarget = nullptr) {
        StoreCounters(state_, world(), frames_, fullFrames_);
        probe_->Report(state_);
        if (allocationsTarget) allocs_.Report(state_, allocationsTarget);
    }

private:
    benchmark::State& state_;
    bench::StoreRun* run_ = nullptr;
    std::vector<double> frames_;
    FrameAllocations allocs_;
    std::unique_ptr<benchstages::Probe> probe_;
    long fullFrames_ = 0;
};

// One headless frame of the full store back to back; the bot decides before each frame as in
// play, and a customer comes in whenever one has left, both out of the timing. Every
// repetition starts from a full store (playing on until the ship is back if it has left).
void BM_FullStoreFrame(benchmark::State& state) {
    FullStoreFrames f(state);
    if (!f.Ready()) return;
    for (auto _ : state) {
        f.Play();
        f.Frame();
    }
    const double median = benchtargets::Median(f.frames()) / kFrame,
                 p99 = benchtargets::Quantile(f.frames(), 0.99) / kFrame;
    state.counters["median_of_16.7ms"] = median;
    state.counters["p99_of_16.7ms"] = p99;
    f.Report("full store frame allocations, median per frame");
    benchtargets::Record("full store frame median, of 16.7 ms", median, 0.03);
    benchtargets::Record("full store frame p99, of 16.7 ms", p99, 0.12);
}
BENCHMARK(BM_FullStoreFrame)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same frames paced as the window paces them: each starts on the next 1/60 s tick of the
// clock, after a sleep, and only the world frame is timed. The bot and the top-up run right
// after a frame, so they do not warm the caches for the next one.
void BM_FullStoreFramePaced(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    FullStoreFrames f(state);
    if (!f.Ready()) return;
    long lateTicks = 0;
    const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    Clock::time_point next = Clock::now();
    for (auto _ : state) {
        next += tick;
        // A tick already gone (the machine was busy) starts the pace again from now.
        if (Clock::now() >= next) {
            ++lateTicks;
            next = Clock::now();
        }
        std::this_thread::sleep_until(next);
        f.Frame();
        f.Play();
    }
    const double median = benchtargets::Median(f.frames()) / kFrame,
                 p90 = benchtargets::Quantile(f.frames(), 0.9) / kFrame;
    state.counters["median_of_16.7ms"] = median;
    state.counters["p90_of_16.7ms"] = p90;
    state.counters["late_ticks"] = static_cast<double>(lateTicks);
    f.Report("full store frame paced, allocations, median per frame");
    benchtargets::Record("full store frame paced at 60 Hz, median, of 16.7 ms", median, 0.01);
}
// 6 s a repetition, so five give the median of 1800 paced frames.
BENCHMARK(BM_FullStoreFramePaced)->Iterations(360)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The frames again, each after the caches were flushed by writing more memory than they
// hold: most of what a paced frame loses to the sleep before it (other programs use the core
// and its caches meanwhile), but far less moved by the machine's load, so a change to the
// memory a frame touches shows here first. No target: the paced frame has it.
void BM_FullStoreFrameColdCaches(benchmark::State& state) {
    FullStoreFrames f(state);
    if (!f.Ready()) return;
    std::vector<unsigned char> flush(size_t{96} << 20);  // beyond the last-level cache
    for (auto _ : state) {
        f.Play();
        for (size_t i = 0; i < flush.size(); i += 64) flush[i] = static_cast<unsigned char>(flush[i] + 1);
        benchmark::ClobberMemory();
        f.Frame();
    }
    state.counters["median_of_16.7ms"] = benchtargets::Median(f.frames()) / kFrame;
    f.Report();
}
BENCHMARK(BM_FullStoreFrameColdCaches)->Iterations(360)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchtargets::RunAndPrint(argc, argv); }
