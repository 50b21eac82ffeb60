// FieldEventsManager: poisons random fields from time to time once the sprayer has been
// bought, at a fixed interval drawn when the schedule starts.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::Gameplay {
class GroundUnlockerMoney;
}

namespace farm::_01_Scripts::Fields {

/// The random poison schedule. One per scene.
class FieldEventsManager : public engine::Component {
public:
    /// The tile that buys the sprayer; its unlock starts the schedule.
    engine::Ref<Gameplay::GroundUnlockerMoney> sprayerUnlocker;
    /// Fields poisoned per event, both bounds included.
    int minFieldAmount = 0;
    int maxFieldAmount = 0;
    /// Bounds of the interval between events, seconds of unscaled time.
    float minTimeBetweenPoison = 0;
    float maxTimeBetweenPoison = 0;

    /// Whether the schedule runs (it never stops once started).
    bool ScheduleStarted() const { return _scheduleStarted; }
    /// The interval drawn when the schedule started, seconds.
    float TimeBetweenPoison() const { return _timeBetweenPoison; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    friend void farm::RegisterFieldsTypes();

    void OnSprayerUnlocked();
    void StartPoisonSchedule();
    void PoisonRandomFields();
    void PoisonRandomField();

    bool _scheduleStarted = false;
    float _timeBetweenPoison = 0;
    engine::DelayedCallHandle _schedule;
};

}  // namespace farm::_01_Scripts::Fields
