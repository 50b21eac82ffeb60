#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/MoneyPayment.h"

namespace farm::_01_Scripts::Gameplay {

using Payment = MoneyPayment<GroundUnlockerMoney>;

bool GroundUnlockerMoney::IsUnlocked() const {
    const engine::GameObject* u = unlocked.Get();
    return u && u->activeSelf();
}

void GroundUnlockerMoney::Start() {
    // A restored 0 on a tile still locked: its last unit was in the air when the game was
    // saved. That unit was taken from the player, so the tile is bought now.
    if (!IsUnlocked() && RestoredPaidInFull(*this, currentPrice)) {
        _currentDisplayPrice = 0;
        WritePrice();
        UnlockObject();
        return;
    }
    // Otherwise 0 means never paid into (or bought, which the active states tell): the full price.
    if (currentPrice == 0) currentPrice = objUnlockPrice;
    _currentDisplayPrice = currentPrice;
    WritePrice();
    if (!moneyModel) engine::Log::Get().Warning("moneyModel not assigned on " + gameObject()->Path() + "!");
}

void GroundUnlockerMoney::TriggerEntered(engine::Transform* other) {
    Interfaces::IUnlocker* payer = Payment::PayerOn(other);
    if (!payer) return;
    // A tile that came back unlocked after a restart holds its full price again; it must
    // never take it a second time.
    if (IsUnlocked()) return;
    Payment::Enter(*this, payer);
}

void GroundUnlockerMoney::TriggerExited(engine::Transform* other) { Payment::Exit(*this, other); }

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

}  // namespace farm::_01_Scripts::Gameplay
