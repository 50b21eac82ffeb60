/*
 * Runs two tutorials as chains of event handlers, where each handler updates the arrows and hooks
 * up or triggers the next step. The main chain goes from the first field through one customer's
 * visit to self-running customer spawning; the sprayer chain goes from its unlock through a
 * poisoned field to storing the sprayer. OnEnable enters each chain according to its saved flag.
 * Both share CameraShowCase, which locks the input while the camera visits a target, and weak
 * references to the objects being watched, which OnDestroy uses to detach.
 */
#include "_01_Scripts/Onboard/OnboardManager.h"

#include <glm/glm.hpp>

#include "engine/core/World.h"
#include "engine/services/PlayCamera.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/Fields/FieldsManager.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/SprayerSpot.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Managers/CustomerSpawner.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Onboard {

using Managers::CustomerSpawner;

OnboardManager* OnboardManager::Instance() { return SceneInstance(_instance); }

void OnboardManager::Awake() {
    for (GameDataSystemScripts::BoolValue* flag : {canUseInput, onboardDone, playerMovedOnce, sprayerOnboardDone})
        if (flag) world().assets().Use(flag);
}

void OnboardManager::OnEnable() {
    _playerCached = Characters::Player::Instance();
    // Without a player yet this stays empty, and EndShowcase looks for the player again.
    if (Characters::Player* player = _playerCached.Get()) _originalFollow = &player->transform();

    // Without an onboardDone flag the tutorial counts as done and the else branch runs.
    if (onboardDone && !onboardDone->Value) {
        // Step 1: buy the first field.
        Show(arrowForStep1, true);
        if (Gameplay::Unlocker* tile = fieldToUnlock.Get()) {
            tile->Unlocked.Remove(this, &OnboardManager::FieldUnlocked);  // enabled twice: still one step
            tile->Unlocked.Add(this, &OnboardManager::FieldUnlocked);
        }
        Characters::Player* player = _playerCached.Get();
        if (Gameplay::ItemCarrier* carrier = player ? player->myItemCarrier.Get() : nullptr) {
            carrier->AmountOfCarryingItemsValueChanged.Remove(this, &OnboardManager::AmountOfCarryingItemsValueChanged);
            carrier->AmountOfCarryingItemsValueChanged.Add(this, &OnboardManager::AmountOfCarryingItemsValueChanged);
            // Remembered so that the handler is later removed from this very carrier, whatever the
            // player carries with by then.
            _watchedCarrier = carrier;
        }
        // The movement hint is tied to its own flag: a player who has already moved does not see
        // it again, even if the first field is still locked.
        if (playerMovedOnce && !playerMovedOnce->Value) {
            playerMovedOnce->MyValueChanged.Remove(this, &OnboardManager::PlayerMovedValueChanged);
            playerMovedOnce->MyValueChanged.Add(this, &OnboardManager::PlayerMovedValueChanged);
            Show(playerMoveCanvas, true);
        }
    } else if (Gameplay::Unlocker* tile = unlockerForStep6.Get()) {
        // Done before: the step-6 tile stays available after a restart.
        if (!tile->gameObject()->activeSelf()) tile->gameObject()->SetActive(true);
    }

    // Checked apart from onboardDone, so the sprayer tutorial can wait for its tile whether or not
    // the main one is finished.
    if (sprayerOnboardDone && !sprayerOnboardDone->Value) {
        if (Gameplay::GroundUnlockerMoney* tile = sprayerUnlocker.Get()) {
            tile->Unlocked.Remove(this, &OnboardManager::SprayerUnlocked);
            tile->Unlocked.Add(this, &OnboardManager::SprayerUnlocked);
        }
    }
}

void OnboardManager::OnDisable() {
    // Of all the handlers this is the one dropped on disable, under the same flag conditions
    // OnEnable uses to add it. The others stay until OnDestroy or until their step removes them.
    if (onboardDone && playerMovedOnce && !onboardDone->Value && !playerMovedOnce->Value)
        playerMovedOnce->MyValueChanged.Remove(this, &OnboardManager::PlayerMovedValueChanged);
    // Our object going away stops a running showcase; the input flag outlives the scene,
    // so without this the joystick would stay dead.
    if (_showcasesRunning > 0 && !gameObject()->activeInHierarchy()) {
        // Cleared first, so a repeated disable does not end the showcase a second time.
        _showcasesRunning = 0;
        EndShowcase();
    }
}

void OnboardManager::OnDestroy() {
    // The handlers stay on while we live, but none may outlive us: the flag assets last
    // the whole run and tiles, customers, fields and the spot can outlast this object.
    if (playerMovedOnce) playerMovedOnce->MyValueChanged.Remove(this, &OnboardManager::PlayerMovedValueChanged);
    // References for steps not reached yet, or already finished and cleared, are empty, so each
    // line acts only where there is an object left to detach from.
    if (Gameplay::Unlocker* tile = fieldToUnlock.Get()) tile->Unlocked.Remove(this, &OnboardManager::FieldUnlocked);
    if (Gameplay::Unlocker* tile = unlockerForStep6.Get()) tile->Unlocked.Remove(this, &OnboardManager::ShelfUnlocked);
    if (Gameplay::GroundUnlockerMoney* tile = sprayerUnlocker.Get())
        tile->Unlocked.Remove(this, &OnboardManager::SprayerUnlocked);
    if (Gameplay::ItemCarrier* carrier = _watchedCarrier.Get())
        carrier->AmountOfCarryingItemsValueChanged.Remove(this, &OnboardManager::AmountOfCarryingItemsValueChanged);
    if (Characters::Customer* customer = _tutorialCustomer.Get()) {
        customer->OnTaskCompleted.Remove(this, &OnboardManager::CustomerTaskCompleted);
        customer->OnExitTheStore.Remove(this, &OnboardManager::CustomerExitStore);
    }
    if (Fields::Field* field = _poisonedField.Get()) field->OnFieldCured.Remove(this, &OnboardManager::OnFieldCured);
    if (Gameplay::SprayerSpot* spot = _sprayerSpot.Get())
        spot->OnSprayerStored.Remove(this, &OnboardManager::PlayerLeftTheSprayer);
}

// ---- main tutorial ------------------------------------------------------------------

void OnboardManager::FieldUnlocked() {
    // The flag is set at the first step, not at the end of the tutorial. On the next start
    // OnEnable takes its other branch and shows the step-6 tile instead of repeating step 1.
    if (onboardDone) onboardDone->SetMyValue(true);
    Show(arrowForStep1, false);
    Step2SpawnFirstCustomer();
    RaiseStepCompleted();
}

void OnboardManager::Step2SpawnFirstCustomer() {
    if (CustomerSpawner* spawner = CustomerSpawner::Instance()) spawner->SpawnNewCustomerOnce();
    // The customer is looked up in the world because the spawn call returns nothing. A customer
    // already present serves just as well, even if the spawn attempt found no room.
    Characters::Customer* customer = world().FindObjectOfType<Characters::Customer>();
    if (!customer) {
        // The store had no room (no shopping spot yet): ask again until the customer comes,
        // or the tutorial would wait forever for a customer that never exists.
        world().DelayedCall(
            kRetryDelay, [this] { Step2SpawnFirstCustomer(); }, this);
        return;
    }
    _tutorialCustomer = customer;
    // The shelf arrows wait for the camera to finish. With initialCamDelay 1 and
    // customerFollowTime 3 they appear 4 seconds after this call.
    StartRoutine(CameraShowCase(&customer->transform(), customerFollowTime, [this] { Step3ShowShelfArrows(); }));
    customer->OnTaskCompleted.Add(this, &OnboardManager::CustomerTaskCompleted);
    customer->OnExitTheStore.Add(this, &OnboardManager::CustomerExitStore);
}

void OnboardManager::Step3ShowShelfArrows() { Show(arrowsForStep3, true); }

// Any change in the amount counts, so the parameter is ignored. The handler removes itself at
// once: the step is for the first pick-up, and later changes must not show the arrow again.
void OnboardManager::AmountOfCarryingItemsValueChanged(int /*freeSlots*/) {
    if (Gameplay::ItemCarrier* carrier = _watchedCarrier.Get())
        carrier->AmountOfCarryingItemsValueChanged.Remove(this, &OnboardManager::AmountOfCarryingItemsValueChanged);
    _watchedCarrier = nullptr;
    Show(arrowForStep4, true);
    RaiseStepCompleted();
}

void OnboardManager::PlayerMovedValueChanged(bool /*moved*/) { Show(playerMoveCanvas, false); }

// Hides the arrows of both earlier steps, since the customer can finish only after the shelf was
// stocked and no longer needs them.
void OnboardManager::CustomerTaskCompleted() {
    Show(arrowsForStep3, false);
    Show(arrowForStep4, false);
    Show(arrowForStep5, true);
    RaiseStepCompleted();
}

void OnboardManager::CustomerExitStore() {
    Show(arrowForStep5, false);
    if (Gameplay::Unlocker* tile = unlockerForStep6.Get()) {
        // OnEnable leaves this tile alone while the tutorial is running, so this is where a
        // first-time player gets it.
        tile->gameObject()->SetActive(true);
        tile->Unlocked.Add(this, &OnboardManager::ShelfUnlocked);
    }
    Show(arrowsForStep6, true);
    // No callback here: the step goes on when the tile unlocks, not when the camera returns.
    StartRoutine(CameraShowCase(tree, kShowcaseTime, nullptr));
    RaiseStepCompleted();
}

void OnboardManager::ShelfUnlocked() {
    Show(arrowsForStep6, false);
    // Up to this point the tutorial asked for single customers. From here the spawner keeps its
    // own timer.
    if (CustomerSpawner* spawner = CustomerSpawner::Instance()) spawner->StartSelfSpawning();
    RaiseStepCompleted();
}

// ---- sprayer tutorial ---------------------------------------------------------------

void OnboardManager::SprayerUnlocked() {
    RaiseStepCompleted();
    if (sprayerOnboardDone) sprayerOnboardDone->SetMyValue(true);
    // Timed on the unscaled clock, so a changed game speed does not shift the moment the field is
    // poisoned.
    world().DelayedCall(
        kSprayerPoisonDelay, [this] { PoisonFirstField(); }, this, false, engine::Clock::Unscaled);
}

void OnboardManager::PoisonFirstField() {
    Fields::FieldsManager* fields = Fields::FieldsManager::Instance();
    Fields::Field* field = fields ? fields->GetFirstField() : nullptr;
    if (!field) {
        // No field has started yet: the sprayer tutorial would end here for good (its flag
        // is already set), so look again a little later.
        world().DelayedCall(
            kRetryDelay, [this] { PoisonFirstField(); }, this, false, engine::Clock::Unscaled);
        return;
    }
    // Kept so that OnFieldCured and OnDestroy can detach from the same field, even if another one
    // becomes first later.
    _poisonedField = field;
    field->PoisonField();
    if (engine::GameObject* arrow = arrowForPoisonedField.Get()) {
        const glm::vec3 at = field->transform().position();
        // Only x and z come from the field: a field at (4, 0, 7) puts the arrow at x 4 and z 7, at
        // the fixed height.
        arrow->transform().SetPosition({at.x, kPoisonedFieldArrowHeight, at.z});
        arrow->SetActive(true);
    }
    // The sprayer arrow appears after the camera has shown the field, so the player sees the
    // problem before the tool.
    StartRoutine(CameraShowCase(&field->transform(), kShowcaseTime, [this] { Show(arrowForSprayer, true); }));
    field->OnFieldCured.Add(this, &OnboardManager::OnFieldCured);
}

void OnboardManager::OnFieldCured() {
    // Detached first, because the same field may be cured again later and must not advance the
    // tutorial twice.
    if (Fields::Field* field = _poisonedField.Get()) field->OnFieldCured.Remove(this, &OnboardManager::OnFieldCured);
    RaiseStepCompleted();
    Show(arrowForPoisonedField, false);
    _sprayerSpot = world().FindObjectOfType<Gameplay::SprayerSpot>();
    Gameplay::SprayerSpot* spot = _sprayerSpot.Get();
    if (!spot) return;  // nowhere to put the sprayer back: the tutorial ends here
    StartRoutine(CameraShowCase(&spot->transform(), kShowcaseTime, nullptr));
    spot->OnSprayerStored.Add(this, &OnboardManager::PlayerLeftTheSprayer);
}

void OnboardManager::PlayerLeftTheSprayer() {
    // Storing the sprayer is a repeatable action, and only the first time after the cure completes
    // this step.
    if (Gameplay::SprayerSpot* spot = _sprayerSpot.Get())
        spot->OnSprayerStored.Remove(this, &OnboardManager::PlayerLeftTheSprayer);
    RaiseStepCompleted();
    Show(arrowForSprayer, false);
}

// ---- shared -------------------------------------------------------------------------

engine::Routine OnboardManager::CameraShowCase(engine::Ref<engine::Transform> target, float followTime,
                                               std::function<void()> OnComplete) {
    // Counts running showcases so that OnDisable knows whether there is a camera and an input lock
    // to restore.
    ++_showcasesRunning;
    if (canUseInput) canUseInput->SetMyValue(false);
    co_await engine::WaitSeconds{initialCamDelay};
    // The target is checked after the wait because it may have been destroyed meanwhile. The
    // camera then stays where it is, and the rest of the showcase runs as usual.
    if (engine::PlayCamera* cam = currentPlayCam.Get(); cam && target) cam->SetFollowTarget(target.Get());
    co_await engine::WaitSeconds{followTime};
    if (_showcasesRunning > 0) --_showcasesRunning;
    EndShowcase();
    // Called last, when the input is free and the camera is back, so whatever it shows appears in
    // normal play. Passing nullptr leaves it empty and skips the call.
    if (OnComplete) OnComplete();
}

// Shared by a showcase that ran to its end and by OnDisable for one that was cut short, so both
// restore the camera and the input in the same way.
void OnboardManager::EndShowcase() {
    if (!_originalFollow) {  // the player may have come after us
        if (Characters::Player* player = Characters::Player::Instance()) _originalFollow = &player->transform();
    }
    if (engine::PlayCamera* cam = currentPlayCam.Get()) cam->SetFollowTarget(_originalFollow.Get());
    if (canUseInput) canUseInput->SetMyValue(true);
}

void OnboardManager::RaiseStepCompleted() {
    if (OnTutorialStepCompleted) OnTutorialStepCompleted->RaiseEmpty();
}

// An empty or destroyed reference is skipped, so a scene may leave out arrows without breaking the
// steps.
void OnboardManager::Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void OnboardManager::Show(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const auto& object : objects) Show(object, active);
}

}  // namespace farm::_01_Scripts::Onboard
