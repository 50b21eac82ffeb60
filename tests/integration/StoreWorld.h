// The shipped store loaded into a world in this process, set up the way farmstore sets
// itself up, for suites that watch the game frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Persistence.h"
#include "engine/core/Stats.h"
#include "engine/core/Tweens.h"
#include "engine/core/World.h"
#include "engine/core/content/Content.h"
#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"
#include "engine/services/Analytics.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"

namespace integration {

struct StoreWorld {
    std::unique_ptr<engine::World> world;
    /// fresh: start from an empty save (the folder may hold an earlier run's).
    StoreWorld(const std::string& saveDir, uint64_t seed, bool fresh = true) {
        farm::RegisterGameTypes();
        engine::Log::Get().Clear();
        world = std::make_unique<engine::World>(engine::WorldOptions{0.02, 8, seed});
        std::string notice, error;
        EXPECT_TRUE(world->Service<engine::Persistence>().Open(saveDir, fresh, &notice)) << notice;
        world->Service<engine::NavService>();
        world->Service<engine::PhysicsService>();
        world->Service<engine::TweenService>();
        world->Service<engine::Analytics>().SetOutputDir(saveDir);
        EXPECT_TRUE(world->Service<engine::Content>().LoadFolder(FARM_CONTENT, &error)) << error;
        EXPECT_TRUE(world->LoadSceneNow(0, &error)) << error;
    }
    ~StoreWorld() {
        if (world) world->Service<engine::Persistence>().CommitNow();
    }
    long long Stat(const char* name) { return world->Service<engine::Stats>().Get(name); }
    int Value(const char* name) {
        auto* v = world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::IntValue>(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->Value : 0;
    }
    bool Flag(const char* name) {
        auto* v = world->assets().Find<farm::_01_Scripts::GameDataSystemScripts::BoolValue>(name);
        EXPECT_NE(v, nullptr) << name;
        return v && v->Value;
    }
    bool Active(const char* path) {
        engine::GameObject* o = world->FindByPath(path);
        return o && o->activeInHierarchy();
    }
};

}  // namespace integration
