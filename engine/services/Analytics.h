// Analytics: the service the game reports its progress to.
//
// It initialises in the first frame after it is created (with that frame's delayed
// calls), so code that asks while a scene loads finds it not yet initialised and waits
// for OnInitialized, and code that asks later finds it ready.
//
// Reports, in memory (the state dump lists them) and as one JSON line each in
// <output dir>/analytics.jsonl (the line adds "time", game seconds):
//   {"event": "gameplay_started"}
//   {"event": "level_started", "level": n}        {"event": "level_completed", "level": n}
//   {"event": "tutorial_step_started", "step": n} {"event": "tutorial_step_completed", "step": n}
// A completion without a number closes the level (step) started last; with none started
// it carries no number.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"

namespace engine {

class World;

/// Records the game's analytics reports. A world service.
class Analytics final : public Object {
public:
    explicit Analytics(World& world);
    ~Analytics() override;

    static constexpr const char* kFileName = "analytics.jsonl";

    bool IsInitialized() const { return initialized_; }
    /// Raised once, when the service becomes initialised.
    Event<> OnInitialized;

    void GameplayStarted();
    void LevelStarted(int level);
    void LevelCompleted();
    void LevelCompleted(int level);
    void TutorialStepStarted(int step);
    void TutorialStepCompleted();
    void TutorialStepCompleted(int step);

    /// Every report made, in order.
    const std::vector<nlohmann::json>& Reports() const { return reports_; }

    /// Directory of analytics.jsonl (created when missing); "" keeps reports in memory
    /// only. Reports made before are written at once. A directory that cannot be written
    /// gives one warning; the reports stay in memory.
    void SetOutputDir(const std::string& dir);
    /// The file written, or "" when there is none.
    const std::string& OutputPath() const { return path_; }

private:
    void Initialize();
    void Report(nlohmann::json report);
    void WritePending();
    void FailWrite(const std::string& why);

    World& world_;
    uint64_t createdFrame_;
    bool initialized_ = false;
    std::vector<nlohmann::json> reports_;
    std::vector<double> times_;        // game time of each report
    std::optional<int> level_, step_;  // last started

    std::string path_;
    std::ofstream file_;
    bool fileFailed_ = false;
    size_t written_ = 0;  // reports already handed to a file
};

}  // namespace engine
