// UpgradeZone: a spot where the player buys the next level of something, paying money unit
// by unit like a money tile. A paid level runs its scene event (which raises the level),
// prepares the next price and switches the zone off until the scene shows it again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/content/SceneEvent.h"

namespace engine {
class ObjectTemplate;
class TextLabel;
}  // namespace engine
namespace farm {
void RegisterUnlockTypes();
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
class TweenSettingsValue;
}  // namespace farm::_01_Scripts::GameDataSystemScripts
namespace farm::_01_Scripts::Interfaces {
class IUnlocker;
}

namespace farm::_01_Scripts::Gameplay {

template <class Station>
struct MoneyPayment;

/// A levelled upgrade bought with money.
class UpgradeZone : public engine::Component {
public:
    /// One level of the table.
    struct UpgradeEventPerLevel {
        /// The level this entry stands for; only the last entry's is read (the top level).
        int forLevel = 0;
        /// Money units charged while this entry is the current one.
        int priceForLevel = 0;
        /// Runs when this entry's price has been paid (raising the level among others).
        engine::SceneEvent<> onUpgrade;

        void Upgrade();
    };

    /// The current level, 1 or more (a shared value; the zone only reads it).
    GameDataSystemScripts::IntValue* myUpgradeLevel = nullptr;
    /// The price display; hidden once fully upgraded.
    engine::Ref<engine::GameObject> canvasCost;
    engine::Ref<engine::TextLabel> priceTxt;
    /// Shows upgradeText followed by the level being bought.
    engine::Ref<engine::TextLabel> upgradeLevelTxt;
    std::string upgradeText;
    const engine::ObjectTemplate* moneyModel = nullptr;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Entry i is bought at level i + 1.
    std::vector<UpgradeEventPerLevel> upgradeEventsPerLevel;
    /// Pause before the first payment of a visit, seconds.
    float takeMoneyCallDelay = 0;
    bool isUnlockerInRange = false;

    bool isUpgradedFully() const { return _isUpgradedFully; }
    void SetisUpgradedFully(bool value) { _isUpgradedFully = value; }

    /// Trigger relay entry points.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    /// Units of the current level still to be taken (persisted).
    int CurrentPrice() const { return currentPrice; }
    /// The full price of the level now being bought (0 at the top or past the table).
    int PriceOfLevel() const;
    /// Units still to land (shown in priceTxt).
    int CurrentDisplayPrice() const { return _currentDisplayPrice; }
    /// The pause between payments now, seconds.
    float EditedMoneyCallDelay() const { return _editedMoneyCallDelay; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    friend void farm::RegisterUnlockTypes();
    friend struct MoneyPayment<UpgradeZone>;

    void UnitLanded();
    void UnlockNextUpgrade();
    void SetupNextUpgrade();
    /// isUpgradedFully from the level now; hides the price display when it is.
    bool CheckFullyUpgraded();
    /// Sets currentPrice from the current level's entry when nothing is left of it.
    void TakePriceOfLevel(int level);
    int Level() const;
    void WriteTexts();

    int currentPrice = 0;
    int _currentDisplayPrice = 0;
    float _editedMoneyCallDelay = 0;
    engine::Ref<Interfaces::IUnlocker> _currentUnlocker;
    bool _isUnlockerGivingMoney = false;
    bool _isUpgradedFully = false;
    engine::DelayedCallHandle _pending;
};

}  // namespace farm::_01_Scripts::Gameplay
