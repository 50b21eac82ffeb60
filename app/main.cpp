// farmstore: plays the game in a window, or runs it headless for tests, the bot and
// benchmarks. Exit codes: 0 normal end, 2 bad arguments or content, 1 any other failure.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/content/StateDump.h"

#ifndef FARM_DEFAULT_CONTENT
#define FARM_DEFAULT_CONTENT "content"
#endif

namespace {

volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

std::string FindContent(const app::Options& o, const char* argv0) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("FARM_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    const auto beside = std::filesystem::path(argv0).parent_path() / "content";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
    return FARM_DEFAULT_CONTENT;
}

bool WriteStateDump(engine::World& world, const app::Options& o, const std::string& path) {
    engine::Json dump;
    dump["time"] = world.time();
    dump["frame"] = world.frameCount();
    dump["seed"] = o.seed;
    engine::Json values = engine::Json::object();
    for (engine::DataAsset* a : world.assets().All()) {
        const engine::Json f = engine::DumpFields(*a);
        if (f.is_object() && f.contains("Value")) values[a->assetName()] = f["Value"];
    }
    dump["values"] = values;
    dump["objects"] = engine::DumpObjects(world);
    engine::Json log = engine::Json::array();
    for (const auto& e : engine::Log::Get().Entries())
        log.push_back({{"level", e.level == engine::LogEntry::Level::Error ? "error" : "warning"}, {"message", e.message}});
    dump["log"] = log;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << dump.dump(1) << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    app::Options o;
    std::string error;
    if (!app::ParseOptions(argc, argv, o, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    engine::Log::Get().SetEcho(true);
    engine::RegisterEngineTypes();
    if (!o.headless) {
        std::fprintf(stderr, "farmstore: this build has no window yet; running headless\n");
        o.headless = true;
    }

    engine::World world(engine::WorldOptions{0.02, 8, o.seed});
    std::string notice;
    const std::string saveDir = engine::ResolveSaveDir(o.saveDir);
    if (!world.Service<engine::Persistence>().Open(saveDir, o.fresh, &notice)) {
        std::fprintf(stderr, "farmstore: %s\n", notice.c_str());
        return 1;
    }
    if (!notice.empty()) std::fprintf(stderr, "farmstore: %s\n", notice.c_str());

    const std::string contentDir = FindContent(o, argv[0]);
    if (!world.Service<engine::Content>().LoadFolder(contentDir, &error) || !world.LoadSceneNow(0, &error)) {
        std::fprintf(stderr, "farmstore: %s\n", error.c_str());
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    double nextProgress = 30;
    while (!gStop && (o.seconds < 0 || world.time() + 1e-9 < o.seconds)) {
        world.Frame(engine::World::kHeadlessFrame);
        if (world.time() + 1e-9 >= nextProgress) {
            std::printf("t=%.0fs objects=%zu\n", world.time(), world.ObjectCount());
            std::fflush(stdout);
            nextProgress += 30;
        }
    }
    world.Service<engine::Persistence>().CommitNow();
    if (!o.stateOut.empty() && !WriteStateDump(world, o, o.stateOut)) {
        std::fprintf(stderr, "farmstore: cannot write the state dump to %s\n", o.stateOut.c_str());
        return 1;
    }
    std::printf("done: t=%.1fs frames=%llu objects=%zu\n", world.time(),
                static_cast<unsigned long long>(world.frameCount()), world.ObjectCount());
    return 0;
}
