// StartGame: the one way a world is brought up to play the shipped game (or a content folder
// of a test): the program, the integration tests, the game suites and the benchmarks all
// call it, so they run what the player runs.
#pragma once

#include <string>

#include "engine/core/World.h"

namespace farm {

struct StartOptions {
    std::string saveDir;     // where save.db (and analytics.jsonl) live
    bool fresh = false;      // start from an empty save in saveDir
    std::string contentDir;  // the content folder; its first scene is built
    int screenWidth = 1080;  // pixels
    int screenHeight = 1920;
    /// Navigation, physics, tweens, analytics, audio and input come up before the first load,
    /// in the program's order. Off for small suites that bring their own.
    bool programServices = true;
};

enum class StartResult {
    Started,
    SaveFailed,     // no save store could be made at all
    ContentFailed,  // the content or its first scene did not load
};

/// Registers the game's types, opens the save (a line for the player lands in `notice`; with
/// the program's services it is also posted to the world's Notices, see Persistence::notify),
/// makes the services that react to scene loads, loads the content and builds its first
/// scene. On failure `error` says what went wrong.
StartResult StartWorld(engine::World& world, const StartOptions& options, std::string* notice, std::string* error);

}  // namespace farm
