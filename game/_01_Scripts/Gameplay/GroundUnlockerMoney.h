// GroundUnlockerMoney: a ground tile bought with money. A payer standing on it pays one
// unit at a time, each flying as a money model onto the tile; the pause between payments
// shrinks with every unit that lands. The last landing unlocks the tile.
#pragma once

#include <string>

#include "engine/core/RoutineScheduler.h"

#include "_01_Scripts/Gameplay/Unlocker.h"

namespace engine {
class TextLabel;
}
namespace farm::_01_Scripts::Interfaces {
class IUnlocker;
}

namespace farm::_01_Scripts::Gameplay {

template <class Station>
struct MoneyPayment;

/// A money-paid unlock tile.
class GroundUnlockerMoney : public Unlocker {
public:
    /// The unlocked content; its active state is the tile's unlocked state.
    engine::Ref<engine::GameObject> unlocked;
    /// The locked look (holds the tile's trigger).
    engine::Ref<engine::GameObject> locked;
    /// An extra object switched on at unlock.
    engine::Ref<engine::GameObject> toActivateOnce;
    engine::Ref<engine::TextLabel> priceTxt;
    /// The flying money model, taken from the object pool.
    const engine::ObjectTemplate* moneyModel = nullptr;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Full price in money units.
    int objUnlockPrice = 0;
    /// Pause before the first payment of a visit, seconds.
    float takeMoneyCallDelay = 0;
    bool isUnlockerInRange = false;

    bool IsUnlocked() const override;
    /// Trigger relay entry points.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    /// Units still to be taken from a payer (persisted).
    int CurrentPrice() const { return currentPrice; }
    /// Units still to land (shown in priceTxt).
    int CurrentDisplayPrice() const { return _currentDisplayPrice; }
    /// The pause between payments now, seconds.
    float EditedMoneyCallDelay() const { return _editedMoneyCallDelay; }

    void Start() override;

private:
    friend void farm::RegisterUnlockTypes();
    friend struct MoneyPayment<GroundUnlockerMoney>;

    void UnitLanded();
    void UnlockObject();
    void WritePrice();

    int currentPrice = 0;
    int _currentDisplayPrice = 0;
    float _editedMoneyCallDelay = 0;
    engine::Ref<Interfaces::IUnlocker> _currentUnlocker;
    bool _isUnlockerGivingMoney = false;
    engine::DelayedCallHandle _pending;
};

}  // namespace farm::_01_Scripts::Gameplay
