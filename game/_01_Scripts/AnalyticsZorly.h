// AnalyticsZorly: reports the game's progress to the analytics service. Every unlocked tile
// closes one level and opens the next; every tutorial step event closes one step and opens
// the next. Both counters live in the settings store so numbering goes on across launches.
#pragma once

#include "engine/core/Component.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
}

namespace farm {

/// The bridge between game events and the analytics service. One per scene.
class AnalyticsZorly : public engine::Component {
public:
    /// The main tutorial's flag: the tutorial series is opened at launch only while false.
    _01_Scripts::GameDataSystemScripts::BoolValue* onboardDone = nullptr;

    /// Settings-store keys of the two counters (the number to report as started next launch).
    static constexpr const char* kUnlockLevelKey = "farmerUnlockLevel";
    static constexpr const char* kTutorialStepLevelKey = "tutorialStepLevel";

    /// A tile unlocked (relayed from the unlock channel); obj is the tile and is not used.
    void UnlockerUnlocked(engine::GameObject* obj);
    /// A tutorial step completed (relayed from the tutorial's step channel).
    void OnTutorialStepCompleted();

    /// The open level and tutorial step; 0 until set-up has run.
    int UnlockLevel() const { return _unlockLevel; }
    int TutorialStepLevel() const { return _tutorialStepLevel; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend void farm::RegisterScriptsTypes();

    void OnInitialized();
    void Setup();
    /// Adds one to a stored counter and writes the store out at once; returns the new value.
    int Advance(int& counter, const char* key);

    int _unlockLevel = 0;
    int _tutorialStepLevel = 0;
    bool _setupDone = false;
    bool _waitingForService = false;  // the service was not ready when we loaded
    bool _subscribed = false;
};

}  // namespace farm
