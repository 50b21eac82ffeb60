// Scripts: parsed and checked against the shipped store, then played for up to two game
// seconds in one world kept across inputs (loading the store per input would be too slow).
#include <cstdio>
#include <memory>

#include "app/Script.h"
#include "app/StateDumpWriter.h"
#include "engine/base/Log.h"
#include "fuzz/FuzzWorld.h"

namespace {

engine::World& StoreWorld() {
    static std::unique_ptr<engine::World> world = [] {
        auto w = std::make_unique<engine::World>(engine::WorldOptions{0.02, 8, 1});
        fuzz::PrepareWorld(*w);
        const fuzz::ShippedContent& c = fuzz::Shipped();
        std::string error;
        if (!w->Service<engine::Content>().LoadJson(c.assets, c.templates, c.scenes, c.order, &error) ||
            !w->LoadSceneNow(0, &error)) {
            std::fprintf(stderr, "fuzz: the shipped store does not load: %s\n", error.c_str());
            std::abort();
        }
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<app::ScriptAction> actions;
    std::string error;
    if (!app::LoadScriptText(fuzz::Text(data, size), "fuzz.json", actions, &error)) return 0;
    engine::World& world = StoreWorld();
    if (!app::CheckScriptAgainstScene("fuzz.json", actions, world, &error)) return 0;
    // Dumps go nowhere: the file system is not what is being tested.
    app::ScriptRunner runner(std::move(actions), [](const std::string&) { return true; });
    const double end = world.time() + 2;
    while (world.time() < end && !runner.quitRequested() && !runner.done()) {
        if (!runner.Tick(world, &error)) break;
        world.Advance(engine::World::kHeadlessFrame);
        if (!runner.AfterFrame(world, &error)) break;
    }
    engine::Log::Get().Clear();
    return 0;
}
