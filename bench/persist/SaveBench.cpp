// Cost of the save writes a frame makes, commit included, on the real disk.
#include "engine/persist/SaveDatabase.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch save folder: under $FARM_BENCH_DIR when set, else the temporary folder.
class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("FARM_BENCH_DIR");
        fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
        std::string pattern = (parent / "bench-persist-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            path_ = buf.data();
        }
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    std::string Str() const { return path_.string(); }

private:
    fs::path path_;
};

// Per-frame times, reported as median, 99th percentile and worst, in microseconds.
void ReportFrames(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) {
        return;
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
    state.counters["over_1ms"] = static_cast<double>(us.end() - std::upper_bound(us.begin(), us.end(), 1000.0));
    state.counters["budget_pct"] = 100.0 * us[us.size() / 2] / 16667.0;
}

// A frame that makes 20 writes (8 ints and 6 bools to the save file, 6 floats to the settings)
// and commits them at its end. With flushEachFloat, every float write is flushed at once, as a
// savable float value does, so the frame makes 7 commits.
void FrameOf20Writes(benchmark::State& state, bool flushEachFloat) {
    BenchDir dir;
    std::string notice;
    auto db = engine::SaveDatabase::Open(dir.Str(), {}, &notice);
    if (!db || !notice.empty()) {
        state.SkipWithError(("could not open the save: " + notice).c_str());
        return;
    }
    std::vector<std::string> ints, bools, floats;
    for (int i = 0; i < 8; ++i) {
        ints.push_back("int" + std::to_string(i));
    }
    for (int i = 0; i < 6; ++i) {
        bools.push_back("bool" + std::to_string(i));
        floats.push_back("float" + std::to_string(i));
    }
    std::vector<double> frameUs;
    int frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 8; ++i) {
            db->SaveInt(ints[static_cast<std::size_t>(i)], frame * 8 + i);
        }
        for (int i = 0; i < 6; ++i) {
            db->SaveBool(bools[static_cast<std::size_t>(i)], ((frame + i) & 1) != 0);
            db->SetFloat(floats[static_cast<std::size_t>(i)], static_cast<float>(frame) * 0.5f);
            if (flushEachFloat) {
                db->FlushSettings();
            }
        }
        if (!db->EndFrame()) {
            state.SkipWithError(("commit failed: " + db->LastError()).c_str());
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        frameUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++frame;
    }
    state.counters["commits_per_frame"] = frame > 0 ? static_cast<double>(db->CommitCount()) / frame : 0.0;
    ReportFrames(state, frameUs);
}

void BM_FrameOf20Writes(benchmark::State& state) { FrameOf20Writes(state, false); }
void BM_FrameOf20WritesFlushingFloats(benchmark::State& state) { FrameOf20Writes(state, true); }

// A read of a committed entry, as a float setting may be read every frame.
void BM_ReadCommittedFloat(benchmark::State& state) {
    BenchDir dir;
    auto db = engine::SaveDatabase::Open(dir.Str(), {}, nullptr);
    if (!db) {
        state.SkipWithError("could not open the save");
        return;
    }
    for (int i = 0; i < 200; ++i) {
        db->SetFloat("float" + std::to_string(i), static_cast<float>(i));
    }
    db->EndFrame();
    const std::string key = "float123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(db->GetFloat(key, 0.0f));
    }
}

BENCHMARK(BM_FrameOf20Writes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FrameOf20WritesFlushingFloats)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_ReadCommittedFloat)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
