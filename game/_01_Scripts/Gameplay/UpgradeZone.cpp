#include "_01_Scripts/Gameplay/UpgradeZone.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/Gameplay/MoneyPayment.h"
#include "_01_Scripts/Gameplay/Unlocker.h"

namespace farm::_01_Scripts::Gameplay {

namespace {

using Payment = MoneyPayment<UpgradeZone>;

// Each landing shortens the pause by this factor, whatever the tuning says.
constexpr float kSpeedUp = 0.99f;

}  // namespace

void UpgradeZone::UpgradeEventPerLevel::Upgrade() {
    if (onUpgrade.Count() > 0) onUpgrade.Invoke();
}

int UpgradeZone::Level() const { return myUpgradeLevel ? myUpgradeLevel->Value : 1; }

int UpgradeZone::PriceOfLevel() const {
    if (upgradeEventsPerLevel.empty() || upgradeEventsPerLevel.back().forLevel == Level()) return 0;
    const int index = Level() - 1;
    if (index < 0 || index >= static_cast<int>(upgradeEventsPerLevel.size())) return 0;
    return upgradeEventsPerLevel[static_cast<size_t>(index)].priceForLevel;
}

void UpgradeZone::OnEnable() { CheckFullyUpgraded(); }

void UpgradeZone::Start() {
    if (!myUpgradeLevel) engine::Log::Get().Warning("myUpgradeLevel not assigned on " + gameObject()->Path() + "!");
    if (!moneyModel) engine::Log::Get().Warning("moneyModel not assigned on " + gameObject()->Path() + "!");
    if (_isUpgradedFully) return;
    // A restored 0 below the top level: the level's last unit was in the air when the game
    // was saved; it counts as paid, so the level is bought now.
    if (Unlocker::RestoredPaidInFull(*this, currentPrice)) {
        _currentDisplayPrice = 0;
        UnlockNextUpgrade();
        return;
    }
    TakePriceOfLevel(Level());
    _currentDisplayPrice = currentPrice;
    WriteTexts();
}

void UpgradeZone::OnDisable() {
    // A switched-off zone loses its trigger without an exit: whoever stood in it is gone,
    // and no poll or payment may go on paying into it.
    Payment::Leave(*this);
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
    if (engine::TextLabel* label = upgradeLevelTxt.Get())
        label->SetText(upgradeText + std::to_string(static_cast<long long>(Level()) + 1));
}

void UpgradeZone::TriggerEntered(engine::Transform* other) {
    if (_isUpgradedFully) return;
    if (Interfaces::IUnlocker* payer = Payment::PayerOn(other)) Payment::Enter(*this, payer);
}

void UpgradeZone::TriggerExited(engine::Transform* other) { Payment::Exit(*this, other); }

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
    if (_isUpgradedFully) {
        gameObject()->SetActive(false);
        return;
    }
    // Below the top the zone stays: switched off, it came back only with a later tile's
    // unlock, so once the last tile was bought it was gone for good. The visit ends instead,
    // so the next level is paid only after the payer steps off and on again.
    Payment::Leave(*this);
}

void UpgradeZone::SetupNextUpgrade() {
    if (CheckFullyUpgraded()) return;
    TakePriceOfLevel(Level());
    _currentDisplayPrice = currentPrice;
    WriteTexts();
}

}  // namespace farm::_01_Scripts::Gameplay
