// Shared scaffolding for the game-data tests: a temporary save folder, worlds that
// "launch" on it (a new World on the same folder is a restart), and plain scenes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "tests/common/GameRig.h"
#include "tests/common/TempDir.h"

namespace datatest {

using testutil::TempDir;

/// A scene with no objects.
class EmptyScene final : public engine::SceneSource {
public:
    explicit EmptyScene(std::string name) : name_(std::move(name)) {}
    const std::string& SceneName() const override { return name_; }
    bool Build(engine::World&, std::string*) const override { return true; }

private:
    std::string name_;
};

/// A world with its save opened on dir and the given empty scenes in build order.
inline std::unique_ptr<engine::World> Launch(const std::string& dir, std::vector<std::string> scenes = {"A", "B"}) {
    farm::RegisterGameTypes();
    auto w = std::make_unique<engine::World>();
    std::string notice;
    EXPECT_TRUE(w->Service<engine::Persistence>().Open(dir, false, &notice)) << notice;
    std::vector<std::unique_ptr<engine::SceneSource>> list;
    for (auto& s : scenes) list.push_back(std::make_unique<EmptyScene>(s));
    w->SetScenes(std::move(list));
    return w;
}

/// A world with its save opened on dir, content loaded from JSON and scene 0 loaded.
inline std::unique_ptr<engine::World> LaunchContent(const std::string& dir, const engine::Json& assets,
                                                    const engine::Json& scene) {
    farm::RegisterGameTypes();
    auto w = std::make_unique<engine::World>();
    std::string notice, error;
    EXPECT_TRUE(w->Service<engine::Persistence>().Open(dir, false, &notice)) << notice;
    EXPECT_TRUE(w->Service<engine::Content>().LoadJson({{"assets/a.json", assets}}, {}, {{"scenes/Main.json", scene}},
                                                       {"Main"}, &error))
        << error;
    EXPECT_TRUE(w->LoadSceneNow(0, &error)) << error;
    return w;
}

inline engine::SaveDatabase& Db(engine::World& w) { return w.Service<engine::Persistence>().db(); }

using testutil::WarningCount;

inline std::string Warnings() {
    std::string all;
    for (const auto& e : engine::Log::Get().Entries())
        if (e.level == engine::LogEntry::Level::Warning) all += e.message + "\n";
    return all;
}

}  // namespace datatest
