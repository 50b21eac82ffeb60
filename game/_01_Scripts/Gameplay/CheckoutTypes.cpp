// Content registration of checkout: the shopping queues, the registers and their money piles.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/GroceryPlace.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Register.h"

namespace farm {

// Ties strings to members so that content can fill fields and bind methods by name. The strings
// are the contract with content: a C++ member can be renamed freely, but changing its string cuts
// off content that uses it. The using lines bring in a class called Register, so the registry
// template has to be written engine::Register.
void RegisterCheckoutTypes() {
    using farm::_01_Scripts::Gameplay::GroceryPlace;
    using farm::_01_Scripts::Gameplay::MoneyStack;
    using farm::_01_Scripts::Gameplay::Register;

    // The queue state, _customersInQueue and _maxQueueSpots, is exposed beside the wiring fields.
    // A method left out of this list would still compile, but content could not find it by its
    // string.
    engine::Register<GroceryPlace>("GroceryPlace")
        .Field("myPlacingZone", &GroceryPlace::myPlacingZone)
        .Field("registerQueuePositions", &GroceryPlace::registerQueuePositions)
        .Field("OnGroceryPlaceSpawned", &GroceryPlace::OnGroceryPlaceSpawned)
        .Field("OnGroceryPlaceHasEmptySpot", &GroceryPlace::OnGroceryPlaceHasEmptySpot)
        .Field("_customersInQueue", &GroceryPlace::_customersInQueue)
        .Field("_maxQueueSpots", &GroceryPlace::_maxQueueSpots)
        .Method("AddCustomerInQueueAndMoveToLastSpot", &GroceryPlace::AddCustomerInQueueAndMoveToLastSpot)
        .Method("RemoveFirstCustomer", &GroceryPlace::RemoveFirstCustomer)
        .Method("UpdateWaitingQueue", &GroceryPlace::UpdateWaitingQueue);

    // The queue entries repeat the strings of GroceryPlace but belong to this type alone, so a
    // change to one block does not carry over to the other. IsBeingWorkedByCashier drops the
    // leading underscore of the member it points at; content has to use the string's spelling.
    engine::Register<Register>("Register")
        .Field("customerTriggerSpot", &Register::customerTriggerSpot)
        .Field("cashierTriggerSpot", &Register::cashierTriggerSpot)
        .Field("registerQueuePositions", &Register::registerQueuePositions)
        .Field("OnRegisterSpawned", &Register::OnRegisterSpawned)
        .Field("IsBeingWorkedByCashier", &Register::_isBeingWorkedByCashier)
        .Field("_customersInQueue", &Register::_customersInQueue)
        .Field("_maxQueueSpots", &Register::_maxQueueSpots)
        .Method("TriggerEnterCashier", &Register::TriggerEnterCashier)
        .Method("TriggerExitCashier", &Register::TriggerExitCashier)
        .Method("AddCustomerInQueueAndMoveToLastSpot", &Register::AddCustomerInQueueAndMoveToLastSpot)
        .Method("RemoveFirstCustomer", &Register::RemoveFirstCustomer)
        .Method("UpdateWaitingQueue", &Register::UpdateWaitingQueue);

    // width, depth and height are each limited to 0 through 64, so their product is at most 64 x
    // 64 x 64 = 262,144. The width and depth spacings, customerWaitTimeToGiveMoney and
    // givingMoneyBaseDelay have a floor of 0, while heightSpacing has no limit and may be
    // negative. Players and customers have separate enter and exit methods, so a scene binds each
    // pair on its own.
    engine::Register<MoneyStack>("MoneyStack")
        .Field("width", &MoneyStack::width, engine::FieldRange::Between(0, 64))
        .Field("widthSpacing", &MoneyStack::widthSpacing, engine::FieldRange::AtLeast(0))
        .Field("depth", &MoneyStack::depth, engine::FieldRange::Between(0, 64))
        .Field("depthSpacing", &MoneyStack::depthSpacing, engine::FieldRange::AtLeast(0))
        .Field("height", &MoneyStack::height, engine::FieldRange::Between(0, 64))
        .Field("heightSpacing", &MoneyStack::heightSpacing)
        .Field("layerOffsets", &MoneyStack::layerOffsets)
        .Field("cellSize", &MoneyStack::cellSize)
        .Field("tweenSettingsValue", &MoneyStack::tweenSettingsValue)
        .Field("moneyModel", &MoneyStack::moneyModel)
        .Field("isPlayerInRange", &MoneyStack::isPlayerInRange)
        .Field("_currentPlayerCached", &MoneyStack::_currentPlayerCached)
        .Field("isCustomerInRange", &MoneyStack::isCustomerInRange)
        .Field("_currentCustomer", &MoneyStack::_currentCustomer)
        .Field("customerWaitTimeToGiveMoney", &MoneyStack::customerWaitTimeToGiveMoney, engine::FieldRange::AtLeast(0))
        .Field("givingMoneyBaseDelay", &MoneyStack::givingMoneyBaseDelay, engine::FieldRange::AtLeast(0))
        .Field("_editedMoneyCallDelay", &MoneyStack::_editedMoneyCallDelay)
        .Field("OnCustomerIsDone", &MoneyStack::OnCustomerIsDone)
        .Field("FreeSlots", &MoneyStack::_freeSlots)
        .Field("_placedMoneyModels", &MoneyStack::_placedMoneyModels)
        .Field("_nextPlacingIndex", &MoneyStack::_nextPlacingIndex)
        .Field("_pendingNotes", &MoneyStack::_pendingNotes)
        .Method("TriggerEnterPlayer", &MoneyStack::TriggerEnterPlayer)
        .Method("TriggerExitPlayer", &MoneyStack::TriggerExitPlayer)
        .Method("TriggerEnterCustomer", &MoneyStack::TriggerEnterCustomer)
        .Method("TriggerExitCustomer", &MoneyStack::TriggerExitCustomer);
}

}  // namespace farm
