/*
 * Turns progress calls into JSON records, keeps them in memory and appends them to a file when one
 * is open. Each reporting method ends in Report, which stores the record and its game time at the
 * same index of two lists, then calls WritePending. SetOutputDir calls it too, so reports made
 * before a file existed catch up; written_ marks where the next write begins.
 */
#include "engine/services/Analytics.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;

Analytics::Analytics(World& world) : world_(world), createdFrame_(world.frameCount()) {
    world_.DelayedCall(
        0, [this] { Initialize(); }, this);
}

Analytics::~Analytics() = default;

void Analytics::Initialize() {
    if (initialized_) return;
    // Created during this very frame: wait for the next one.
    if (world_.frameCount() <= createdFrame_) {
        world_.DelayedCall(
            0, [this] { Initialize(); }, this);
        return;
    }
    // Set before the event, so a handler that asks IsInitialized gets true.
    initialized_ = true;
    OnInitialized.Invoke();
}

void Analytics::GameplayStarted() { Report({{"event", "gameplay_started"}}); }

void Analytics::LevelStarted(int level) {
    level_ = level;
    Report({{"event", "level_started"}, {"level", level}});
}

void Analytics::LevelCompleted() {
    // Tests whether a level was ever started, not its number, so level 0 is still reported.
    // Completing does not clear level_: LevelStarted(3) and two bare completions give level 3
    // twice.
    if (level_)
        LevelCompleted(*level_);
    else
        Report({{"event", "level_completed"}});
}

void Analytics::LevelCompleted(int level) { Report({{"event", "level_completed"}, {"level", level}}); }

void Analytics::TutorialStepStarted(int step) {
    step_ = step;
    Report({{"event", "tutorial_step_started"}, {"step", step}});
}

void Analytics::TutorialStepCompleted() {
    if (step_)
        TutorialStepCompleted(*step_);
    else
        Report({{"event", "tutorial_step_completed"}});
}

void Analytics::TutorialStepCompleted(int step) { Report({{"event", "tutorial_step_completed"}, {"step", step}}); }

void Analytics::Report(nlohmann::json report) {
    reports_.push_back(std::move(report));
    times_.push_back(world_.time());
    WritePending();
}

void Analytics::SetOutputDir(const std::string& dir) {
    file_.close();
    // close() on a stream that was never open sets its fail bit; clear() drops that and older
    // errors.
    file_.clear();
    fileFailed_ = false;
    path_.clear();
    // written_ is kept: reports already in an earlier file are not repeated in this one.
    if (dir.empty()) return;
    path_ = (fs::path(dir) / kFileName).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return FailWrite("cannot create the directory (" + ec.message() + ")");
    file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
    if (!file_) return FailWrite(std::strerror(errno));
    WritePending();
}

void Analytics::WritePending() {
    if (!file_.is_open() || fileFailed_) return;
    for (; written_ < reports_.size(); ++written_) {
        // A copy, so the added time stays out of Reports(). 12.34567 s is written as 12.346.
        nlohmann::json line = reports_[written_];
        line["time"] = std::round(times_[written_] * 1000.0) / 1000.0;
        file_ << line.dump() << '\n';
    }
    // Flushed per report: a crash must not take the reports already made.
    file_.flush();
    if (!file_) FailWrite("write failed");
}

void Analytics::FailWrite(const std::string& why) {
    fileFailed_ = true;
    file_.close();
    Log::Get().Warning("Analytics: cannot write " + path_ + ": " + why + "; reports are kept in memory only");
}

}  // namespace engine
