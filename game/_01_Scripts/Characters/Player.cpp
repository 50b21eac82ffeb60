/*
 * Answers the stations on the player's behalf, passing item calls to the carrier and money calls
 * to the shared value, and adding haptics and sounds. Two pieces of state tie the methods
 * together: _canDoInteractions, flipped by EquipSprayer, decides whether EnteredField treats a
 * field as a harvest or as a spraying job, and _fieldsEntered tells when the last field has been
 * left. The outside references are optional, so the methods test them before use and fall back to
 * doing nothing, zero, null or false.
 */
#include "_01_Scripts/Characters/Player.h"

#include "StatNames.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/CallHaptic.h"
#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/Fields/Field.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Cart.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Input/JoystickController.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Characters {

Player* Player::Instance() { return SceneInstance(_instance); }

void Player::Awake() {
    auto& log = engine::Log::Get();
    const std::string where = gameObject()->Path() + ": Player ";
    if (playerMoney)
        world().assets().Use(playerMoney);
    else
        log.Warning(where + "has no playerMoney");
    if (!myItemCarrier) log.Warning(where + "has no myItemCarrier; it carries nothing");
    if (!myJoystickController) log.Warning(where + "has no myJoystickController; it never counts as moving");
}

// Interactions start enabled, so until the sprayer is equipped EnteredField takes its harvesting
// branch.
void Player::Start() {
    _canDoInteractions = true;
    _fieldsEntered.clear();
}

void Player::PulseLight() {
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticLight();
}

void Player::PulseMedium() {
    if (CallHaptic* haptic = CallHaptic::_aInstance()) haptic->HapticMedium();
}

// Without a joystick the player counts as standing still, so CanGiveItem and CanUnlock both answer
// true.
bool Player::IsMoving() {
    const Input::JoystickController* joystick = myJoystickController.Get();
    return joystick && joystick->IsPlayerMoving();
}

// Without playerMoney nothing is booked, not even the statistic. The statistic follows income
// alone: TakeMoney leaves it as it is, so receiving 50 and paying 20 still records 50 collected.
void Player::GiveMoney(int amount) {
    if (!playerMoney) return;
    playerMoney->AddAmount(amount);
    world().Service<engine::Stats>().Add(stats::kMoneyCollectedByPlayer, amount);
    PulseLight();
    CallSound::Play(&CallSound::coinCollect);
}

// ---- giving -------------------------------------------------------------------------------

void Player::ReorderItemsPositions() {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->ReorderItemsPositions();
}

int Player::GetCurrentAmountOfCarryingItems() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->AmountOfCarryingItems() : 0;
}

Gameplay::Item* Player::GetLastValidItem(Gameplay::ItemType* itemType) {
    Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    Gameplay::Item* item = carrier ? carrier->GetLastValidItem(itemType) : nullptr;
    // The pulse marks an item really handed over; a carrier with nothing suitable, or no carrier,
    // stays silent and returns null.
    if (item) PulseMedium();
    return item;
}

Gameplay::Item* Player::GetLastItem() {
    Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    Gameplay::Item* item = carrier ? carrier->GetLastItem() : nullptr;
    if (item) PulseMedium();
    return item;
}

bool Player::CanGiveItem() { return !IsMoving(); }

engine::Transform* Player::GetMyTransform() { return &transform(); }

// ---- taking -------------------------------------------------------------------------------

int Player::GetAmountOfFreeCarryingSlots() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->FreeCarryingSlots() : 0;
}

void Player::IncreaseAmountOfCarriedItems(int amount) {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->IncreaseAmountOfCarryingItems(amount);
}

// The pulse and sound go to the carrier as a callback, so their timing is the carrier's to decide.
// The callback captures nothing and uses only static functions, so it does not depend on this
// player still existing when it runs.
void Player::AddItemToCarry(Gameplay::Item* item) {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get())
        carrier->AddItemToCarry(item, [] {
            PulseLight();
            CallSound::Play(&CallSound::itemPickup);
        });
}

// ShouldCut is a bool that holds until it is cleared, either by StopForTake or by EnteredField
// when the last harvested field is left. Whoever starts a cut must therefore also see that it
// ends.
void Player::PlayForItemTake() {
    if (engine::Animator* a = animator.Get()) a->SetBool(ShouldCut, true);
    PulseMedium();
    CallSound::Play(&CallSound::plantHarvested);
}

void Player::StopForTake() {
    if (engine::Animator* a = animator.Get()) a->SetBool(ShouldCut, false);
}

// ---- paying -------------------------------------------------------------------------------

bool Player::HasMoney() { return playerMoney && playerMoney->Value != 0; }

void Player::TakeMoney(int amount) {
    if (!playerMoney) return;
    playerMoney->SubtractAmount(amount);
    PulseLight();
    CallSound::Play(&CallSound::coinPay);
}

bool Player::CanUnlock() { return !IsMoving(); }

// ---- the sprayer and the fields -------------------------------------------------------------

void Player::SetMaxMovementSpeed(float speed) {
    if (Input::JoystickController* joystick = myJoystickController.Get()) joystick->maxMovementSpeed = speed;
}

// Switches the player between two modes. Equipping sets the joystick's top speed to 550 and turns
// _canDoInteractions off, which also makes CanTakeItems answer false; putting the sprayer away
// restores 900 and turns it on again. Carried items are cleared on equipping only.
void Player::EquipSprayer(bool value) {
    if (Gameplay::Cart* cart = myCart.Get()) cart->EquipSprayer(value);
    if (value)
        if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->ClearItems();
    if (engine::Animator* a = animator.Get()) a->SetBool(UseWheelbarrow, value);
    SetMaxMovementSpeed(value ? kReducedSpeed : kNormalSpeed);
    _canDoInteractions = !value;
}

void Player::ActivateSprayer(bool value) {
    if (Gameplay::Cart* cart = myCart.Get()) cart->ActivateSprayer(value);
    if (value) CallSound::Play(&CallSound::sprayerSpraying);
}

bool Player::CanSpray() const {
    const Gameplay::Cart* cart = myCart.Get();
    return cart && cart->IsSprayerEquipped();
}

// Removes one matching entry, not all of them, so that entries and exits pair up: after entering
// the same field twice, one exit leaves one entry and the player still counts as inside.
void Player::RemoveFieldEntered(Fields::Field* field) {
    auto it = std::find_if(_fieldsEntered.begin(), _fieldsEntered.end(),
                           [field](const engine::Ref<Fields::Field>& f) { return f.Get() == field; });
    if (it != _fieldsEntered.end()) _fieldsEntered.erase(it);
    // A field that is gone can never tell us we left it.
    std::erase_if(_fieldsEntered, [](const engine::Ref<Fields::Field>& f) { return !f; });
}

void Player::EnteredField(Fields::Field* field, bool entered) {
    if (!field) return;
    if (_canDoInteractions) {  // harvesting
        if (entered) {
            _fieldsEntered.emplace_back(field);
            if (engine::Animator* a = animator.Get()) a->SetBool(ShouldWalk, true);
            if (engine::GameObject* sickle = sickleObj.Get()) sickle->SetActive(true);
            SetMaxMovementSpeed(kReducedSpeed);
            return;
        }
        RemoveFieldEntered(field);
        // Still standing in another field, so the harvesting look and the slow speed stay.
        // Entering A, then B, then leaving A keeps B in the list; leaving B as well empties it and
        // restores the normal speed.
        if (!_fieldsEntered.empty()) return;
        if (engine::Animator* a = animator.Get()) {
            a->SetBool(ShouldWalk, false);
            // Cutting is cleared here too, so a cut still running when the last field is left does
            // not carry on outside.
            a->SetBool(ShouldCut, false);
        }
        if (engine::GameObject* sickle = sickleObj.Get()) sickle->SetActive(false);
        SetMaxMovementSpeed(kNormalSpeed);
        return;
    }
    // Pushing the sprayer: only poisoned fields matter.
    if (!field->IsFieldPoisoned()) return;
    if (entered) {
        // Speed is not touched in this branch because EquipSprayer has already lowered it. The
        // spray runs while at least one entry remains, so crossing between two overlapping
        // poisoned fields does not interrupt it.
        _fieldsEntered.emplace_back(field);
        ActivateSprayer(true);
        return;
    }
    RemoveFieldEntered(field);
    if (_fieldsEntered.empty()) ActivateSprayer(false);
}

}  // namespace farm::_01_Scripts::Characters
