#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

namespace farm::_01_Scripts::Gameplay {

namespace {

Interfaces::IUnlocker* PayerOn(engine::Transform* other) {
    auto* object = other ? dynamic_cast<engine::GameObject*>(other->Owner()) : nullptr;
    return object ? object->GetComponent<Interfaces::IUnlocker>() : nullptr;
}

}  // namespace

bool GroundUnlockerMoney::IsUnlocked() {
    engine::GameObject* u = unlocked.Get();
    return u && u->activeSelf();
}

void GroundUnlockerMoney::Start() {
    // A restored 0 cannot be told from "never paid into": the active states say whether the
    // tile was bought, so 0 always means the full price here.
    if (currentPrice == 0) currentPrice = objUnlockPrice;
    _currentDisplayPrice = currentPrice;
    WritePrice();
    if (!moneyModel) engine::Log::Get().Warning("moneyModel not assigned on " + gameObject()->Path() + "!");
}

void GroundUnlockerMoney::TriggerEntered(engine::Transform* other) {
    Interfaces::IUnlocker* payer = PayerOn(other);
    if (!payer) return;
    // A tile that came back unlocked after a restart holds its full price again; it must
    // never take it a second time.
    if (IsUnlocked()) return;
    isUnlockerInRange = true;
    _currentUnlocker = payer;
    _editedMoneyCallDelay = takeMoneyCallDelay;
    TakeMoneyFromUnlocker();
}

void GroundUnlockerMoney::TriggerExited(engine::Transform* other) {
    if (!isUnlockerInRange) return;
    Interfaces::IUnlocker* payer = PayerOn(other);
    if (!payer || payer != _currentUnlocker.Get()) return;
    isUnlockerInRange = false;
    _currentUnlocker = nullptr;
    _isUnlockerGivingMoney = false;
    CancelPending();
}

void GroundUnlockerMoney::TakeMoneyFromUnlocker() {
    if (!isUnlockerInRange) {
        _isUnlockerGivingMoney = false;
        return;
    }
    Interfaces::IUnlocker* payer = _currentUnlocker.Get();
    if (!payer) {  // the payer was destroyed while standing here: as good as gone
        isUnlockerInRange = false;
        _isUnlockerGivingMoney = false;
        return;
    }
    if (!payer->CanUnlock() && !_isUnlockerGivingMoney) {
        SchedulePaymentCheck(0.5, false);
        return;
    }
    if (!payer->HasMoney() || currentPrice == 0) return;
    _isUnlockerGivingMoney = true;
    SchedulePaymentCheck(_editedMoneyCallDelay, true);
}

void GroundUnlockerMoney::PayOneUnit() {
    if (!isUnlockerInRange) {
        _isUnlockerGivingMoney = false;
        return;
    }
    Interfaces::IUnlocker* payer = _currentUnlocker.Get();
    // Checked again at the moment of paying: money may have gone elsewhere since the
    // payment was scheduled, and nobody may pay below zero or past the price.
    if (!payer || !payer->HasMoney() || currentPrice <= 0) return;
    payer->TakeMoney(1);
    --currentPrice;
    engine::Transform* from = payer->GetMyTransform();
    engine::Ref<GroundUnlockerMoney> self = this;
    MoneyFlight(*this, moneyModel, tweenSettingsValue, from ? *from : transform(), transform(), [self] {
        if (auto* tile = self.Get()) tile->UnitLanded();
    });
}

void GroundUnlockerMoney::UnitLanded() {
    --_currentDisplayPrice;
    WritePrice();
    if (_currentDisplayPrice == 0) UnlockObject();
    const int percent = tweenSettingsValue ? tweenSettingsValue->moneySpeedUpPercent : 0;
    _editedMoneyCallDelay = _editedMoneyCallDelay + _editedMoneyCallDelay * (static_cast<float>(percent) / -100.0f);
}

void GroundUnlockerMoney::UnlockObject() {
    if (engine::GameObject* u = unlocked.Get()) u->SetActive(true);
    if (engine::GameObject* l = locked.Get()) l->SetActive(false);
    if (engine::GameObject* o = toActivateOnce.Get()) o->SetActive(true);
    if (Unlocked.HasHandlers()) Unlocked.Invoke();
}

void GroundUnlockerMoney::WritePrice() {
    if (engine::TextLabel* label = priceTxt.Get()) label->SetText(std::to_string(_currentDisplayPrice));
}

void GroundUnlockerMoney::SchedulePaymentCheck(double seconds, bool withPayment) {
    CancelPending();
    _pending = world().DelayedCall(
        seconds,
        [this, withPayment] {
            _pending = {};
            if (withPayment) PayOneUnit();
            TakeMoneyFromUnlocker();
        },
        this);
}

void GroundUnlockerMoney::CancelPending() {
    if (_pending) world().routines().Cancel(_pending);
    _pending = {};
}

}  // namespace farm::_01_Scripts::Gameplay
