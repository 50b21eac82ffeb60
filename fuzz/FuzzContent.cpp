// Content: the first byte picks which shipped file the rest replaces (the scene, the assets
// or the templates); the store is then loaded and played for half a second.
#include "engine/base/Log.h"
#include "fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    engine::Json j;
    std::string error;
    if (!engine::ParseJsonText(fuzz::Text(data + 1, size - 1), "fuzz.json", j, &error)) return 0;
    fuzz::ShippedContent c = fuzz::Shipped();
    auto& files = data[0] % 3 == 0 ? c.scenes : data[0] % 3 == 1 ? c.assets : c.templates;
    files.at(0).second = std::move(j);
    engine::World world(engine::WorldOptions{0.02, 8, 1});
    fuzz::PrepareWorld(world);
    if (world.Service<engine::Content>().LoadJson(c.assets, c.templates, c.scenes, c.order, &error) &&
        world.LoadSceneNow(0, &error))
        world.Advance(0.5);
    engine::Log::Get().Clear();
    return 0;
}
