// Progress: where a run of the store stands, read from the world (the money value, the
// unlock tiles, the run's counters, the tutorial's step counter). The headless loop prints
// it every 30 game seconds and once at the end.
#pragma once

#include <string>

#include "engine/core/World.h"

namespace app {

/// A snapshot of the run's progress.
struct Progress {
    double time = 0;  // game seconds
    int money = 0;
    int tilesUnlocked = 0, tilesTotal = 0;
    long long customersServed = 0;  // paid and left through the exit, this run
    int tutorialSteps = 0;          // step events of both tutorials so far (saved across runs)
    static constexpr int kTutorialStepsTotal = 8;
};

Progress ReadProgress(engine::World& world);
/// "t=30s money=42 tiles=2/13 customers=3 tutorial=5/8"
std::string FormatProgress(const Progress& p);

}  // namespace app
