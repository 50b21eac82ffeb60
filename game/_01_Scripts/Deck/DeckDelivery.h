// DeckDelivery: the trigger area at the dock through which goods reach the docked merchant
// ship. It hands a carrier's matching items to the deck zones that still need them, at most
// one per zone every tenth of a second, and pays the ship's reward into the dock's money
// pile before letting the ship leave.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace farm {
void RegisterDeckTypes();
}
namespace farm::_01_Scripts::Gameplay {
class MoneyStack;
}
namespace farm::_01_Scripts::Interfaces {
class IItemGiver;
}

namespace farm::_01_Scripts::Deck {

class MerchantShip;

/// Delivery onto the ship's deck, and payment of its reward.
class DeckDelivery : public engine::Component {
public:
    /// The ship served; activated together with the delivery.
    engine::Ref<MerchantShip> merchantShip;
    /// The pile that receives the reward.
    engine::Ref<Gameplay::MoneyStack> moneyStack;
    /// A giver is registered (set on entry, cleared on exit).
    bool _isGiverInRange = false;
    engine::Ref<Interfaces::IItemGiver> _currentItemGiver;

    /// Bound to the delivery's trigger relay.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void farm::RegisterDeckTypes();

    /// One pass every 0.1 s (game time) while items keep going out.
    engine::Routine TakeGiverItemsAndPlaceThemOnShip();
    void PayReward(int amount);

    engine::RoutineHandle _deliveryRoutine;
};

}  // namespace farm::_01_Scripts::Deck
