/*
 * Turns unlock and tutorial events into paired completed and started reports, numbered by two
 * counters kept in the settings store. Set-up needs a ready analytics service: Awake runs it at
 * once or subscribes, and OnEnable and OnDisable keep that subscription in step with the
 * component. Events that come before set-up move the stored counters without reporting; set-up
 * then opens at the numbers reached.
 */
#include "_01_Scripts/AnalyticsZorly.h"

#include <limits>

#include "engine/core/Persistence.h"
#include "engine/core/SavedValues.h"
#include "engine/core/World.h"
#include "engine/services/Analytics.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"

namespace farm {

namespace {
// The counters count from 1.
const engine::FieldRange kCounts = engine::FieldRange::AtLeast(1);
}  // namespace

void AnalyticsZorly::Awake() {
    if (onboardDone) world().assets().Use(onboardDone);
    engine::Analytics& analytics = world().Service<engine::Analytics>();
    if (analytics.IsInitialized()) {
        Setup();
        return;
    }
    _waitingForService = true;
    analytics.OnInitialized.Add(this, &AnalyticsZorly::OnInitialized);
    _subscribed = true;
}

void AnalyticsZorly::OnEnable() {
    // Disabled while waiting for the service: catch up if it came up meanwhile (it tells
    // only once), else wait again.
    if (!_waitingForService || _subscribed) return;
    engine::Analytics& analytics = world().Service<engine::Analytics>();
    if (analytics.IsInitialized()) {
        _waitingForService = false;
        Setup();
        return;
    }
    analytics.OnInitialized.Add(this, &AnalyticsZorly::OnInitialized);
    _subscribed = true;
}

void AnalyticsZorly::OnDisable() {
    if (!_subscribed) return;
    if (engine::Analytics* analytics = world().FindService<engine::Analytics>())
        analytics->OnInitialized.Remove(this, &AnalyticsZorly::OnInitialized);
    // _waitingForService stays true, which is what lets OnEnable pick the wait up again.
    _subscribed = false;
}

void AnalyticsZorly::OnInitialized() {
    _waitingForService = false;
    if (_subscribed) {
        world().Service<engine::Analytics>().OnInitialized.Remove(this, &AnalyticsZorly::OnInitialized);
        _subscribed = false;
    }
    Setup();
}

void AnalyticsZorly::Setup() {
    if (_setupDone) return;
    engine::SaveDatabase& store = world().Service<engine::Persistence>().db();
    _unlockLevel = engine::RestoreSettingInt(store, kUnlockLevelKey, 1, kCounts);
    _tutorialStepLevel = engine::RestoreSettingInt(store, kTutorialStepLevelKey, 1, kCounts);
    _setupDone = true;

    engine::Analytics& analytics = world().Service<engine::Analytics>();
    analytics.GameplayStarted();
    analytics.LevelStarted(_unlockLevel);
    // A missing flag counts as a tutorial still to be done.
    if (!onboardDone || !onboardDone->Value) analytics.TutorialStepStarted(_tutorialStepLevel);
}

// A stored 3 becomes 4, is written and flushed, and 4 is returned. At the largest int the counter
// stays where it is instead of overflowing.
int AnalyticsZorly::Advance(int& counter, const char* key) {
    engine::SaveDatabase& store = world().Service<engine::Persistence>().db();
    // Before set-up the copies are not loaded yet: count on from the stored number, so an
    // early unlock or step is neither lost nor overwrites the stored count with 1.
    if (!_setupDone) counter = engine::RestoreSettingInt(store, key, 1, kCounts);
    if (counter < std::numeric_limits<int>::max()) ++counter;
    store.SetInt(key, counter);
    store.FlushSettings();
    return counter;
}

// With level 3 open this reports its completion, stores 4 and reports 4 as started, so the
// completion must go out before the counter moves. Before set-up no level has been opened, so
// there is none to close.
void AnalyticsZorly::UnlockerUnlocked(engine::GameObject* /*obj*/) {
    engine::Analytics& analytics = world().Service<engine::Analytics>();
    if (_setupDone) analytics.LevelCompleted();
    const int level = Advance(_unlockLevel, kUnlockLevelKey);
    if (_setupDone) analytics.LevelStarted(level);
}

void AnalyticsZorly::OnTutorialStepCompleted() {
    engine::Analytics& analytics = world().Service<engine::Analytics>();
    if (_setupDone) analytics.TutorialStepCompleted();
    const int step = Advance(_tutorialStepLevel, kTutorialStepLevelKey);
    if (_setupDone) analytics.TutorialStepStarted(step);
}

}  // namespace farm
