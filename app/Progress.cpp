/*
 * Gathers a snapshot of a run from several places in the world and formats it as text.
 * ReadProgress takes the world as it finds it: a player, service or open save that is not there
 * leaves its figure at zero. The formatters work from the snapshot or plain numbers alone and need
 * no world.
 */
#include "app/Progress.h"

#include "StatNames.h"

#include <cstdio>

#include "engine/core/Persistence.h"
#include "engine/core/Stats.h"

#include "_01_Scripts/AnalyticsZorly.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Unlocker.h"

namespace app {

Progress ReadProgress(const engine::World& world) {
    using farm::_01_Scripts::Characters::Player;
    using farm::_01_Scripts::Gameplay::Unlocker;
    Progress p;
    p.time = world.time();
    if (const auto* player = world.FindObjectOfType<Player>(true); player && player->playerMoney)
        p.money = player->playerMoney->Value;
    world.ForEachObject([&](engine::GameObject& o) {
        // An object already being destroyed can still be visited; its tile must not count in
        // either total.
        if (o.IsDestroying()) return;
        if (const auto* tile = o.GetComponent<Unlocker>()) {
            ++p.tilesTotal;
            if (tile->IsUnlocked()) ++p.tilesUnlocked;
        }
    });
    if (const auto* stats = world.FindService<engine::Stats>())
        p.customersServed = stats->Get(farm::stats::kCustomersExited);
    // The bridge keeps the step to report next; before its set-up the saved counter tells.
    int next = 0;
    if (const auto* bridge = world.FindObjectOfType<farm::AnalyticsZorly>(true)) next = bridge->TutorialStepLevel();
    // Covers both no bridge at all and a bridge not yet set up. With no open save either, the
    // default of 1 means no step is done.
    if (next <= 0) {
        const auto* persistence = world.FindService<engine::Persistence>();
        const engine::SaveDatabase* db = persistence ? persistence->OpenDb() : nullptr;
        next = db ? db->GetInt(farm::AnalyticsZorly::kTutorialStepLevelKey, 1) : 1;
    }
    // next is the step still to come, so 6 means 5 done. The clamp keeps a saved counter of zero
    // or less from giving a negative count.
    p.tutorialSteps = next > 0 ? next - 1 : 0;
    return p;
}

// The interval is plain text here and has to be kept equal to the pace of the loop that prints the
// lines.
const char* ProgressLegend() {
    return "progress every 30 game seconds: t=game time, money, tiles=unlocked/all, "
           "served=customers who paid and left, tutorial=steps done/all";
}

std::string FormatProgress(const Progress& p) {
    char line[160];
    std::snprintf(line, sizeof line, "t=%.0fs money=%d tiles=%d/%d served=%lld tutorial=%d/%d", p.time, p.money,
                  p.tilesUnlocked, p.tilesTotal, p.customersServed, p.tutorialSteps, Progress::kTutorialStepsTotal);
    return line;
}

std::string FormatSummary(const Progress& p, unsigned long long frames, const std::string& save) {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "done: %.0f game seconds, %llu frames\n"
                  "  money     %d\n"
                  "  tiles     %d of %d unlocked\n"
                  "  served    %lld customers paid and left\n"
                  "  tutorial  %d of %d steps done\n"
                  "  save      %s\n",
                  p.time, frames, p.money, p.tilesUnlocked, p.tilesTotal, p.customersServed, p.tutorialSteps,
                  Progress::kTutorialStepsTotal, save.c_str());
    return text;
}

std::string FormatSpeed(double gameSeconds, double realSeconds) {
    char line[160];
    // A run too short to measure would divide by zero or nearly so, and the ratio is left out. 120
    // game seconds in 0.8 real ones give 150x.
    if (realSeconds > 1e-6)
        std::snprintf(line, sizeof line, "speed: %.2f s real time, %.0fx real time", realSeconds,
                      gameSeconds / realSeconds);
    else
        std::snprintf(line, sizeof line, "speed: %.2f s real time", realSeconds);
    return line;
}

}  // namespace app
