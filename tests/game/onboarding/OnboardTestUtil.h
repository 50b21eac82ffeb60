// Shared scaffolding of the onboarding tests: a temporary save folder (a new World on the
// same folder is a restart) and a readable form of the analytics reports.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "tests/common/TempDir.h"

namespace onboardtest {

constexpr double kFrame = engine::World::kHeadlessFrame;

using testutil::TempDir;

/// The reports as short strings: "gameplay", "level+ 2", "level- 1", "step+ 3", "step- 3".
inline std::vector<std::string> Reports(engine::Analytics& analytics) {
    std::vector<std::string> out;
    for (const auto& r : analytics.Reports()) {
        const std::string e = r.at("event").get<std::string>();
        auto num = [&](const char* key) { return r.contains(key) ? " " + std::to_string(r.at(key).get<int>()) : ""; };
        if (e == "gameplay_started")
            out.push_back("gameplay");
        else if (e == "level_started")
            out.push_back("level+" + num("level"));
        else if (e == "level_completed")
            out.push_back("level-" + num("level"));
        else if (e == "tutorial_step_started")
            out.push_back("step+" + num("step"));
        else if (e == "tutorial_step_completed")
            out.push_back("step-" + num("step"));
        else
            out.push_back(e);
    }
    return out;
}

}  // namespace onboardtest
