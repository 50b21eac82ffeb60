/*
 * Parses the content folder into memory on the first call to Shipped() and hands out that same
 * const object afterwards, so a target copies it before altering a file. Content that cannot be
 * read aborts the process instead of being reported to the caller. PrepareWorld readies a world
 * but loads nothing into it; the caller does that next through the Content service.
 */
#include "fuzz/FuzzWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "GameTypes.h"
#include "engine/core/Tweens.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

void ReadFolder(const fs::path& dir, std::vector<std::pair<std::string, engine::Json>>& out) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting gives each index the same file on every run over the
    // same folder, which a target replacing entry 0 relies on.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        engine::Json j;
        std::string error;
        if (!engine::ReadJsonFile(f.string(), j, &error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::abort();
        }
        out.emplace_back(f.string(), std::move(j));
    }
}

}  // namespace

const ShippedContent& Shipped() {
    static const ShippedContent content = [] {
        ShippedContent c;
        const fs::path root = FARM_CONTENT;
        ReadFolder(root / "assets", c.assets);
        ReadFolder(root / "templates", c.templates);
        engine::Json index;
        std::string error;
        if (!engine::ReadJsonFile((root / "scenes" / "index.json").string(), index, &error)) std::abort();
        // Scenes keep the index's order, unsorted, and both lists grow together, so order[i] names
        // scenes[i].
        for (const auto& name : index["scenes"]) {
            const fs::path p = root / "scenes" / (name.get<std::string>() + ".json");
            engine::Json j;
            if (!engine::ReadJsonFile(p.string(), j, &error)) std::abort();
            c.order.push_back(name.get<std::string>());
            c.scenes.emplace_back(p.string(), std::move(j));
        }
        return c;
    }();
    return content;
}

const char* ContentFolder() { return FARM_CONTENT; }

void PrepareWorld(engine::World& world) {
    farm::RegisterGameTypes();
    // Requested only so that they exist before a scene load they must react to.
    world.Service<engine::NavService>();
    world.Service<engine::PhysicsService>();
    world.Service<engine::TweenService>();
    world.Service<engine::Content>().SetFolder(FARM_CONTENT);
}

}  // namespace fuzz
