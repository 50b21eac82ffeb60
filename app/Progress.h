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

Progress ReadProgress(const engine::World& world);
/// The line printed before the first progress line, saying what each field counts.
const char* ProgressLegend();
/// "t=30s money=42 tiles=2/13 served=3 tutorial=5/8"
std::string FormatProgress(const Progress& p);
/// The end-of-run summary a person reads, several lines ending in a newline; the first is
/// "done: 120 game seconds, 7200 frames". `save` says where the save is.
std::string FormatSummary(const Progress& p, unsigned long long frames, const std::string& save);
/// "speed: 0.8 s real time, 150x real time": apart from the summary, as it varies run to run.
std::string FormatSpeed(double gameSeconds, double realSeconds);

}  // namespace app
