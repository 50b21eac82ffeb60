#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"

#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"

namespace farm {

// One block per type of this folder, in the order of its subsystem.
void RegisterGameplayTypes() {
    using namespace farm::_01_Scripts::Gameplay;

    engine::Register<ItemType>("ItemType");

    engine::Register<Item>("Item")
        .Field("myItemType", &Item::myItemType)
        .Field("isFreelyCollectable", &Item::isFreelyCollectable);

    engine::Register<CustomerTask>("CustomerTask")
        .Field("itemType", &CustomerTask::itemType)
        .Field("taskIcon", &CustomerTask::taskIcon)
        .Field("taskMinValue", &CustomerTask::taskMinValue)
        .Field("taskMaxValue", &CustomerTask::taskMaxValue)
        .Field("taskWorth", &CustomerTask::taskWorth);

    engine::Register<ColliderTriggerEvent>("ColliderTriggerEvent")
        .Field("triggerEntered", &ColliderTriggerEvent::triggerEntered)
        .Field("triggerExited", &ColliderTriggerEvent::triggerExited);

    engine::Register<ItemCarrier>("ItemCarrier")
        .Field("itemToCarryStartPlace", &ItemCarrier::itemToCarryStartPlace)
        .Field("itemToCarryOffset", &ItemCarrier::itemToCarryOffset)
        .Field("maxCarryingCapacity", &ItemCarrier::maxCarryingCapacity)
        .Field("tweenSettingsValue", &ItemCarrier::tweenSettingsValue)
        .Field("itemsParent", &ItemCarrier::itemsParent)
        .Field("carryingItems", &ItemCarrier::carryingItems)
        .Field("_freeCarryingSlots", &ItemCarrier::_freeCarryingSlots)
        .Field("_amountOfCarryingItems", &ItemCarrier::_amountOfCarryingItems)
        .Method("IncreaseAmountOfCarryingItems", &ItemCarrier::IncreaseAmountOfCarryingItems)
        .Method("ReorderItemsPositions", &ItemCarrier::ReorderItemsPositions)
        .Method("ClearItems", &ItemCarrier::ClearItems);
}

}  // namespace farm
