#include "_01_Scripts/Gameplay/UpgradeZone.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

namespace farm::_01_Scripts::Gameplay {

namespace {

Interfaces::IUnlocker* PayerOn(engine::Transform* other) {
    auto* object = other ? dynamic_cast<engine::GameObject*>(other->Owner()) : nullptr;
    return object ? object->GetComponent<Interfaces::IUnlocker>() : nullptr;
}

// Each landing shortens the pause by this factor, whatever the tuning says.
constexpr float kSpeedUp = 0.99f;

}  // namespace

void UpgradeZone::UpgradeEventPerLevel::Upgrade() {
    if (onUpgrade.Count() > 0) onUpgrade.Invoke();
}

int UpgradeZone::Level() const { return myUpgradeLevel ? myUpgradeLevel->Value : 1; }

void UpgradeZone::OnEnable() { CheckFullyUpgraded(); }

void UpgradeZone::Start() {
    if (!myUpgradeLevel) engine::Log::Get().Warning("myUpgradeLevel not assigned on " + gameObject()->Path() + "!");
    if (!moneyModel) engine::Log::Get().Warning("moneyModel not assigned on " + gameObject()->Path() + "!");
    if (_isUpgradedFully) return;
    TakePriceOfLevel(Level());
    _currentDisplayPrice = currentPrice;
    WriteTexts();
}

void UpgradeZone::OnDisable() {
    // A switched-off zone loses its trigger without an exit: whoever stood in it is gone,
    // and no poll or payment may go on paying into it.
    isUnlockerInRange = false;
    _currentUnlocker = nullptr;
    _isUnlockerGivingMoney = false;
    CancelPending();
}

bool UpgradeZone::CheckFullyUpgraded() {
    if (upgradeEventsPerLevel.empty()) {
        // Nothing to buy: behave as the top level rather than read past the table.
        engine::Log::Get().Warning("No upgrade levels on " + gameObject()->Path() + "!");
        _isUpgradedFully = true;
    } else {
        _isUpgradedFully = upgradeEventsPerLevel.back().forLevel == Level();
    }
    if (_isUpgradedFully) {
        if (engine::GameObject* canvas = canvasCost.Get()) canvas->SetActive(false);
        currentPrice = 0;
    }
    return _isUpgradedFully;
}

void UpgradeZone::TakePriceOfLevel(int level) {
    if (currentPrice != 0) return;
    const int index = level - 1;
    if (index < 0 || index >= static_cast<int>(upgradeEventsPerLevel.size())) {
        engine::Log::Get().Warning("No upgrade entry for level " + std::to_string(level) + " on " +
                                   gameObject()->Path() + "!");
        return;  // charges nothing rather than a made-up price
    }
    currentPrice = upgradeEventsPerLevel[static_cast<size_t>(index)].priceForLevel;
}

void UpgradeZone::WriteTexts() {
    if (engine::TextLabel* label = priceTxt.Get()) label->SetText(std::to_string(_currentDisplayPrice));
    if (engine::TextLabel* label = upgradeLevelTxt.Get()) label->SetText(upgradeText + std::to_string(Level() + 1));
}

void UpgradeZone::TriggerEntered(engine::Transform* other) {
    if (_isUpgradedFully) return;
    Interfaces::IUnlocker* payer = PayerOn(other);
    if (!payer) return;
    isUnlockerInRange = true;
    _currentUnlocker = payer;
    _editedMoneyCallDelay = takeMoneyCallDelay;
    TakeMoneyFromUnlocker();
}

void UpgradeZone::TriggerExited(engine::Transform* other) {
    if (!isUnlockerInRange) return;
    Interfaces::IUnlocker* payer = PayerOn(other);
    if (!payer || payer != _currentUnlocker.Get()) return;
    isUnlockerInRange = false;
    _currentUnlocker = nullptr;
    _isUnlockerGivingMoney = false;
    CancelPending();
}

void UpgradeZone::TakeMoneyFromUnlocker() {
    if (!isUnlockerInRange) {
        _isUnlockerGivingMoney = false;
        return;
    }
    Interfaces::IUnlocker* payer = _currentUnlocker.Get();
    if (!payer) {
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

void UpgradeZone::PayOneUnit() {
    if (!isUnlockerInRange) {
        _isUnlockerGivingMoney = false;
        return;
    }
    Interfaces::IUnlocker* payer = _currentUnlocker.Get();
    // Checked again when paying: nobody pays below zero or past the price.
    if (!payer || !payer->HasMoney() || currentPrice <= 0) return;
    payer->TakeMoney(1);
    --currentPrice;
    engine::Transform* from = payer->GetMyTransform();
    engine::Ref<UpgradeZone> self = this;
    Unlocker::MoneyFlight(*this, moneyModel, tweenSettingsValue, from ? *from : transform(), transform(), [self] {
        if (auto* zone = self.Get()) zone->UnitLanded();
    });
}

void UpgradeZone::UnitLanded() {
    --_currentDisplayPrice;
    if (engine::TextLabel* label = priceTxt.Get()) label->SetText(std::to_string(_currentDisplayPrice));
    if (_currentDisplayPrice == 0) UnlockNextUpgrade();
    _editedMoneyCallDelay *= kSpeedUp;
}

void UpgradeZone::UnlockNextUpgrade() {
    const int index = Level() - 1;
    if (index >= 0 && index < static_cast<int>(upgradeEventsPerLevel.size()))
        upgradeEventsPerLevel[static_cast<size_t>(index)].Upgrade();
    SetupNextUpgrade();
    gameObject()->SetActive(false);
}

void UpgradeZone::SetupNextUpgrade() {
    if (CheckFullyUpgraded()) return;
    TakePriceOfLevel(Level());
    _currentDisplayPrice = currentPrice;
    WriteTexts();
}

void UpgradeZone::SchedulePaymentCheck(double seconds, bool withPayment) {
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

void UpgradeZone::CancelPending() {
    if (_pending) world().routines().Cancel(_pending);
    _pending = {};
}

}  // namespace farm::_01_Scripts::Gameplay
