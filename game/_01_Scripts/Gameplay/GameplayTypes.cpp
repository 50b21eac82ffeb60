/*
 * Describes gameplay types to the content registry: each block names a type, and most pair strings
 * with its members and limit some of the numbers. RegisterGameplayTypes registers the types listed
 * here, then calls the unlock, checkout and sprayer functions, so a single call covers them too.
 * Trigger contacts go from the events of ColliderTriggerEvent to station methods such as
 * TriggerEntered, which content finds by string. Those strings must therefore stay the same when a
 * member is renamed.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"

#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/GivingZone.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/PlacingZone.h"
#include "_01_Scripts/Gameplay/Trashcan.h"
#include "_01_Scripts/Gameplay/Zone.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"
#include "engine/services/ParticleEffect.h"

// A bed's growing spot, nested in the bed's state.
ENGINE_RECORD(farm::_01_Scripts::Gameplay::Zone);

namespace farm {

// These three are declared by hand, so name, namespace and parameters must match the definitions;
// a mismatch shows up only when linking.
void RegisterUnlockTypes();    // UnlockTypes.cpp
void RegisterCheckoutTypes();  // CheckoutTypes.cpp
// Cart declares this function a friend, which lets it reach the private _isSprayerEquipped; moving
// it to another namespace would lose that access.
void RegisterSprayerTypes();   // SprayerTypes.cpp

// One block per type of this folder, in the order of its subsystem.
void RegisterGameplayTypes() {
    using namespace farm::_01_Scripts::Gameplay;

    // Has no fields to fill, so the name alone is registered; CustomerTask points at an ItemType
    // to say what to buy.
    engine::Register<ItemType>("ItemType");

    engine::Register<Item>("Item")
        .Field("myItemType", &Item::myItemType)
        .Field("isFreelyCollectable", &Item::isFreelyCollectable);

    // Each bound is checked against 0 alone, so content has to keep taskMinValue no greater than
    // taskMaxValue. With 2 and 5, GetRandomTaskAmount asks for Range(2, 6) and gets 2 to 5.
    // taskWorth has no limit.
    engine::Register<CustomerTask>("CustomerTask")
        .Field("itemType", &CustomerTask::itemType)
        .Field("taskIcon", &CustomerTask::taskIcon)
        .Field("taskMinValue", &CustomerTask::taskMinValue, engine::FieldRange::AtLeast(0))
        .Field("taskMaxValue", &CustomerTask::taskMaxValue, engine::FieldRange::AtLeast(0))
        .Field("taskWorth", &CustomerTask::taskWorth);

    // Both events pass a transform, so a method bound to them has to accept one. Registering them
    // as fields is what lets content attach the handlers.
    engine::Register<ColliderTriggerEvent>("ColliderTriggerEvent")
        .Field("triggerEntered", &ColliderTriggerEvent::triggerEntered)
        .Field("triggerExited", &ColliderTriggerEvent::triggerExited);

    // Settings such as maxCarryingCapacity stand beside run-time state such as _freeCarryingSlots,
    // and none of these fields has a limit here.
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

    // ENGINE_RECORD above and this block concern the same type, so removing or renaming Zone means
    // changing both.
    engine::Register<Zone>("Zone")
        .Field("_itemOnZone", &Zone::_itemOnZone)
        .Field("_isItemReady", &Zone::_isItemReady)
        .Field("_isZoneOccupied", &Zone::_isZoneOccupied);

    // Durations and the width and depth spacings have a floor of 0; heightSpacing and spawnRadius
    // have no limit. CanGiveItems and FreeSlots are strings for the underscored members
    // _canGiveItems and _freeSlots, so searching content for the member names will not find them.
    engine::Register<GivingZone>("GivingZone")
        .Field("useGrowing", &GivingZone::useGrowing)
        .Field("growTime", &GivingZone::growTime, engine::FieldRange::AtLeast(0))
        .Field("growEase", &GivingZone::growEase)
        .Field("spawnTimeBetweenItems", &GivingZone::spawnTimeBetweenItems, engine::FieldRange::AtLeast(0))
        .Field("plantGrowEase", &GivingZone::plantGrowEase)
        .Field("spawnRadius", &GivingZone::spawnRadius)
        .Field("width", &GivingZone::width, engine::FieldRange::Between(0, 64))
        .Field("widthSpacing", &GivingZone::widthSpacing, engine::FieldRange::AtLeast(0))
        .Field("depth", &GivingZone::depth, engine::FieldRange::Between(0, 64))
        .Field("depthSpacing", &GivingZone::depthSpacing, engine::FieldRange::AtLeast(0))
        .Field("height", &GivingZone::height, engine::FieldRange::Between(0, 64))
        .Field("heightSpacing", &GivingZone::heightSpacing)
        .Field("layerOffsets", &GivingZone::layerOffsets)
        .Field("cellSize", &GivingZone::cellSize)
        .Field("tweenSettingsValue", &GivingZone::tweenSettingsValue)
        .Field("itemToGive", &GivingZone::itemToGive)
        .Field("plantModel", &GivingZone::plantModel)
        .Field("particleToPlayOnItemGiven", &GivingZone::particleToPlayOnItemGiven)
        .Field("OnGivingZoneAdded", &GivingZone::OnGivingZoneAdded)
        .Field("isTakerInRange", &GivingZone::isTakerInRange)
        .Field("_currentRawItemTaker", &GivingZone::_currentRawItemTaker)
        .Field("_itemTakersInRange", &GivingZone::_itemTakersInRange)
        .Field("CanGiveItems", &GivingZone::_canGiveItems)
        .Field("FreeSlots", &GivingZone::_freeSlots)
        .Field("_growingZones", &GivingZone::_growingZones)
        .Method("TriggerEntered", &GivingZone::TriggerEntered)
        .Method("TriggerExited", &GivingZone::TriggerExited)
        .Method("SetCanGiveItems", &GivingZone::SetCanGiveItems);

    // The saved limit is a function of the zone rather than a constant, because each shelf has its
    // own dimensions. For a shelf whose SlotCount is 12, a saved 7 lies within 0 to 12 and a saved
    // 20 does not. The string OccupiedSlots has to read the same in Field, in Saved and in the
    // content's persist list. The offset field here is layerOffset, while GivingZone uses
    // layerOffsets.
    engine::Register<PlacingZone>("PlacingZone")
        .Field("acceptableItem", &PlacingZone::acceptableItem)
        .Field("tweenSettingsValue", &PlacingZone::tweenSettingsValue)
        .Field("takerSpot", &PlacingZone::takerSpot)
        .Field("triggerSpot", &PlacingZone::triggerSpot)
        .Field("width", &PlacingZone::width, engine::FieldRange::Between(0, 64))
        .Field("widthSpacing", &PlacingZone::widthSpacing, engine::FieldRange::AtLeast(0))
        .Field("depth", &PlacingZone::depth, engine::FieldRange::Between(0, 64))
        .Field("depthSpacing", &PlacingZone::depthSpacing, engine::FieldRange::AtLeast(0))
        .Field("height", &PlacingZone::height, engine::FieldRange::Between(0, 64))
        .Field("heightSpacing", &PlacingZone::heightSpacing)
        .Field("layerOffset", &PlacingZone::layerOffset)
        .Field("cellSize", &PlacingZone::cellSize)
        .Field("_isGiverInRange", &PlacingZone::_isGiverInRange)
        .Field("_currentItemGiver", &PlacingZone::_currentItemGiver)
        .Field("_itemGiversInRange", &PlacingZone::_itemGiversInRange)
        .Field("currentItemGiverDebug", &PlacingZone::currentItemGiverDebug)
        .Field("itemGiverInRangeDebug", &PlacingZone::itemGiverInRangeDebug)
        .Field("_isTakerInRange", &PlacingZone::_isTakerInRange)
        .Field("_takerDistanceToZone", &PlacingZone::_takerDistanceToZone)
        .Field("_assignedTaker", &PlacingZone::_assignedTaker)
        .Field("FreeSlots", &PlacingZone::_freeSlots)
        // Saved by content ("persist": ["OccupiedSlots"]) and restored before the shelf wakes.
        .Field("OccupiedSlots", &PlacingZone::_occupiedSlots)
        .Field("_maxSlots", &PlacingZone::_maxSlots)
        .Field("_placedItems", &PlacingZone::_placedItems)
        .Field("_nextPlacingIndex", &PlacingZone::_nextPlacingIndex)
        .Method("TriggerEntered", &PlacingZone::TriggerEntered)
        .Method("TriggerExited", &PlacingZone::TriggerExited)
        .Method("RemoveAssignedItemTaker", &PlacingZone::RemoveAssignedItemTaker)
        // A save from a bigger shelf, or a damaged one, keeps what fits.
        .Saved("OccupiedSlots",
               [](const PlacingZone& z) { return engine::FieldRange::Between(0, SlotGrid::SlotCount(z)); });

    // Strings are looked up per type: the flag here is isGiverInRange, while PlacingZone spells
    // its own _isGiverInRange.
    engine::Register<Trashcan>("Trashcan")
        .Field("compostUsed", &Trashcan::compostUsed)
        .Field("compostUsedUi", &Trashcan::compostUsedUi)
        .Field("tweenSettingsValue", &Trashcan::tweenSettingsValue)
        .Field("triggerSpot", &Trashcan::triggerSpot)
        .Field("isGiverInRange", &Trashcan::isGiverInRange)
        .Field("_currentItemGiver", &Trashcan::_currentItemGiver)
        .Method("TriggerEntered", &Trashcan::TriggerEntered)
        .Method("TriggerExited", &Trashcan::TriggerExited);

    // Leaving out one of these calls would still compile, but the types it registers would be
    // unknown to content.
    RegisterUnlockTypes();
    RegisterCheckoutTypes();
    RegisterSprayerTypes();
}

}  // namespace farm
