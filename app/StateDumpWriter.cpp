/*
 * Collects the world's state into one JSON object and writes it out as indented text. Building
 * only reads the world, so a dump can be taken in the middle of a run as well as at its end.
 */
#include "app/StateDumpWriter.h"

#include "StoreAccounts.h"

#include <fstream>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/content/StateDump.h"
#include "engine/services/ServiceTypes.h"

namespace app {

using engine::Json;

Json BuildStateDump(const engine::World& world, uint64_t seed) {
    Json dump;
    dump["time"] = world.time();
    dump["frame"] = world.frameCount();
    dump["seed"] = seed;
    // A value asset is an asset with a "Value" field.
    Json values = Json::object();
    for (engine::DataAsset* a : world.assets().All()) {
        const Json f = engine::DumpFields(*a);
        // Assets are picked by their fields, not their type. Values are keyed by asset name, so of
        // two with the same name the later one stays.
        if (f.is_object() && f.contains("Value")) values[a->assetName()] = f["Value"];
    }
    dump["values"] = std::move(values);
    dump["objects"] = engine::DumpObjects(world);
    const Json services = engine::DumpServices(world);
    // A service that reported nothing still gets an empty value of the right kind, so readers find
    // the same keys in every dump.
    dump["analytics"] = services.contains("analytics") ? services["analytics"] : Json::array();
    dump["haptics"] = services.contains("haptics") ? services["haptics"] : Json::object();
    dump["sounds"] = services.contains("sounds") ? services["sounds"] : Json::object();
    dump["notices"] = services.contains("notices") ? services["notices"] : Json::array();
    Json log = Json::array();
    for (const auto& e : world.log().Entries())
        log.push_back(
            {{"level", e.level == engine::LogEntry::Level::Error ? "error" : "warning"}, {"message", e.message}});
    dump["log"] = std::move(log);
    Json stats = Json::object();
    if (const auto* counters = world.FindService<engine::Stats>())
        for (const auto& [name, value] : counters->All()) stats[name] = value;
    // Added after the counters, so an account replaces a counter of the same name.
    for (const auto& [name, value] : farm::ReadStoreAccounts(world)) stats[name] = value;
    dump["stats"] = std::move(stats);
    return dump;
}

bool WriteStateDump(const engine::World& world, uint64_t seed, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << BuildStateDump(world, seed).dump(1) << "\n";
    // Flushing here brings out errors still held in the buffer, such as a full disk, while they
    // can be returned.
    return static_cast<bool>(out.flush());
}

}  // namespace app
