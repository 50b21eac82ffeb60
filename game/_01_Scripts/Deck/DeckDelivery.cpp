#include "_01_Scripts/Deck/DeckDelivery.h"

#include "StatNames.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Stats.h"
#include "engine/core/World.h"

#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/RoleOn.h"

namespace farm::_01_Scripts::Deck {

using Interfaces::IItemGiver;

namespace {

constexpr float kPassInterval = 0.1f;  // seconds of game time between delivery passes

}  // namespace

void DeckDelivery::OnEnable() {
    // The item and money balances read these before the first visit.
    auto& counters = world().Service<engine::Stats>();
    counters.Declare(stats::kItemsDelivered);
    counters.Declare(stats::kShipRewardsPaid);
    counters.Declare(stats::kShipVisitsRewarded);
    MerchantShip* ship = merchantShip.Get();
    if (!ship) {
        engine::Log::Get().Warning(gameObject()->Path() + ": DeckDelivery has no merchantShip; nothing is delivered");
        return;
    }
    ship->gameObject()->SetActive(true);
    ship->OnTaskCompletedRewardAmount.Add(this, &DeckDelivery::PayReward);
}

void DeckDelivery::OnDisable() {
    if (MerchantShip* ship = merchantShip.Get())
        ship->OnTaskCompletedRewardAmount.Remove(this, &DeckDelivery::PayReward);
}

void DeckDelivery::TriggerEntered(engine::Transform* other) {
    MerchantShip* ship = merchantShip.Get();
    if (!ship || !ship->IsShipDocked()) return;
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver) return;
    // A registered giver that no longer exists never walks out; it must not block the dock.
    if (_isGiverInRange && !_currentItemGiver) _isGiverInRange = false;
    if (_isGiverInRange) return;
    _isGiverInRange = true;
    _currentItemGiver = giver;
    StopRoutine(_deliveryRoutine);  // one left by a giver that vanished must not serve this one too
    _deliveryRoutine = StartRoutine(TakeGiverItemsAndPlaceThemOnShip());
}

void DeckDelivery::TriggerExited(engine::Transform* other) {
    if (!_isGiverInRange) return;
    IItemGiver* giver = Interfaces::RoleOn<Interfaces::IItemGiver>(other);
    if (!giver || giver != _currentItemGiver.Get()) return;
    giver->ReorderItemsPositions();
    giver->FinishedGiving();
    _isGiverInRange = false;
    _currentItemGiver = nullptr;
    // The routine would end at its next pass anyway; stopping it now keeps it from serving
    // a giver who walks in before that pass.
    StopRoutine(_deliveryRoutine);
}

engine::Routine DeckDelivery::TakeGiverItemsAndPlaceThemOnShip() {
    bool sentSomething = true;
    for (;;) {
        IItemGiver* giver = _isGiverInRange ? _currentItemGiver.Get() : nullptr;
        const bool giverHasItems = giver && giver->GetCurrentAmountOfCarryingItems() > 0;
        MerchantShip* ship = merchantShip.Get();
        if (!sentSomething || !giverHasItems || !ship || !ship->CanTakeItems()) break;

        sentSomething = false;
        for (const auto& ref : ship->placingZones) {
            DeckPlacingZone* zone = ref.Get();
            if (!zone || !zone->gameObject()->activeSelf() || zone->FreeSlots() <= 0) continue;
            Gameplay::ItemType* kind = zone->acceptableItemType;
            if (!kind) continue;
            if (Gameplay::Item* item = giver->GetLastValidItem(kind)) {
                sentSomething = true;
                zone->AddObjToPlacingZone(item);
            }
        }
        co_await engine::WaitSeconds{kPassInterval};
    }
    if (IItemGiver* giver = _currentItemGiver.Get()) {
        giver->ReorderItemsPositions();
        giver->FinishedGiving();
    }
}

void DeckDelivery::PayReward(int amount) {
    MerchantShip* ship = merchantShip.Get();
    Gameplay::MoneyStack* pile = moneyStack.Get();
    if (!pile) {
        // Nowhere to lay the money: the visit still has to end.
        engine::Log::Get().Warning(gameObject()->Path() + ": DeckDelivery has no moneyStack; a reward of " +
                                   std::to_string(amount) + " is not paid");
        if (ship) ship->ShipCanLeaveDock(true);
        return;
    }
    if (amount > 0) {
        world().Service<engine::Stats>().Add(stats::kShipRewardsPaid, amount);
        world().Service<engine::Stats>().Add(stats::kShipVisitsRewarded);
    }
    pile->AddMoney(amount, ship ? &ship->transform() : nullptr, [shipRef = engine::Ref<MerchantShip>(ship)] {
        if (MerchantShip* s = shipRef.Get()) s->ShipCanLeaveDock(true);
    });
}

}  // namespace farm::_01_Scripts::Deck
