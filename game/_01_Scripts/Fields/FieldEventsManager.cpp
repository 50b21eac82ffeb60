/*
 * Starts a repeating poison event once a tile is unlocked, and on each event poisons fields picked
 * through FieldsManager. The unlock is noticed either through the tile's event or, when it
 * happened earlier, by the check in Start; both lead to StartPoisonSchedule, whose flag lets only
 * the first one through.
 */
#include "_01_Scripts/Fields/FieldEventsManager.h"

#include "engine/core/World.h"

#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"

namespace farm::_01_Scripts::Fields {

void FieldEventsManager::OnEnable() {
    if (Gameplay::GroundUnlockerMoney* tile = sprayerUnlocker.Get())
        tile->Unlocked.Add(this, &FieldEventsManager::OnSprayerUnlocked);
}

void FieldEventsManager::OnDisable() {
    if (Gameplay::GroundUnlockerMoney* tile = sprayerUnlocker.Get())
        tile->Unlocked.Remove(this, &FieldEventsManager::OnSprayerUnlocked);
}

void FieldEventsManager::Start() {
    // Bought in an earlier run: the tile comes back with its unlocked content active.
    Gameplay::GroundUnlockerMoney* tile = sprayerUnlocker.Get();
    if (tile && tile->IsUnlocked()) StartPoisonSchedule();
}

void FieldEventsManager::OnSprayerUnlocked() { StartPoisonSchedule(); }

void FieldEventsManager::StartPoisonSchedule() {
    // One schedule only: a second would poison twice as often.
    if (_scheduleStarted) return;
    _scheduleStarted = true;
    // Drawn once and kept: bounds of 60 and 120 may give 85, and the events then stay 85 s apart.
    _timeBetweenPoison = world().random().Range(minTimeBetweenPoison, maxTimeBetweenPoison);
    _schedule = world().DelayedCall(
        _timeBetweenPoison, [this] { PoisonRandomFields(); }, this, true, engine::Clock::Unscaled);
}

void FieldEventsManager::PoisonRandomFields() {
    // The upper bound of the integer draw is excluded, hence the + 1: bounds of 1 and 3 give 1, 2
    // or 3.
    const int amount = world().random().Range(minFieldAmount, maxFieldAmount + 1);
    // The picks are independent, so an amount of 3 can reach fewer than three different fields.
    for (int i = 0; i < amount; ++i) PoisonRandomField();
}

void FieldEventsManager::PoisonRandomField() {
    FieldsManager* manager = FieldsManager::Instance();
    Field* field = manager ? manager->GetRandomField() : nullptr;
    if (field) field->PoisonField();
}

}  // namespace farm::_01_Scripts::Fields
