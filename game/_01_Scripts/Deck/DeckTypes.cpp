// Content registration of the merchant ship, its deck zones and the dock's delivery.
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/PlayCamera.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/Deck/DeckDelivery.h"
#include "_01_Scripts/Deck/DeckPlacingZone.h"
#include "_01_Scripts/Deck/MerchantShip.h"
#include "_01_Scripts/GameDataSystemScripts/BoolValue.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/Item.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/MoneyStack.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"

namespace farm {

// Each chain ties a content name to a member pointer of one component. The classes declare this
// function a friend, which is what lets the chains name private members such as _freeSlots and
// _isShipDocked. String and member need not match: "IsShipDocked" stands for _isShipDocked. A C++
// member can therefore be renamed without touching its string, while changing a string changes the
// name that content has to use.
void RegisterDeckTypes() {
    using namespace farm::_01_Scripts::Deck;

    // Every range here looks at one field alone. A tasksMinAmount of 4 beside a tasksMaxAmount of
    // 2 satisfies both, so keeping each minimum at or below its maximum is up to the content. Two
    // entries differ only in their first letter: the field shipCanLeaveDock is the bare flag,
    // while the method ShipCanLeaveDock sets it and also starts a departure that is due. Not
    // registered are _cycleStarted, _showcasesRunning and the countdown's routine handle, which
    // exist only as running state of the component.
    engine::Register<MerchantShip>("MerchantShip")
        .Field("canUseInput", &MerchantShip::canUseInput)
        .Field("currentPlayCam", &MerchantShip::currentPlayCam)
        .Field("timeCanvas", &MerchantShip::timeCanvas)
        .Field("timerTxt", &MerchantShip::timerTxt)
        .Field("myHolder", &MerchantShip::myHolder)
        .Field("dockUnlocker", &MerchantShip::dockUnlocker)
        .Field("placingZones", &MerchantShip::placingZones)
        .Field("_originalFollow", &MerchantShip::_originalFollow)
        .Field("waitingTime", &MerchantShip::waitingTime, engine::FieldRange::AtLeast(0))
        .Field("initialCamDelay", &MerchantShip::initialCamDelay, engine::FieldRange::AtLeast(0))
        .Field("camArrivalFollowTime", &MerchantShip::camArrivalFollowTime, engine::FieldRange::AtLeast(0))
        .Field("camDepartureFollowTime", &MerchantShip::camDepartureFollowTime, engine::FieldRange::AtLeast(0))
        .Field("tasksMinAmount", &MerchantShip::tasksMinAmount, engine::FieldRange::AtLeast(0))
        .Field("tasksMaxAmount", &MerchantShip::tasksMaxAmount, engine::FieldRange::AtLeast(0))
        .Field("minAmountPerTask", &MerchantShip::minAmountPerTask, engine::FieldRange::AtLeast(0))
        .Field("maxAmountPerTask", &MerchantShip::maxAmountPerTask, engine::FieldRange::AtLeast(0))
        .Field("arrivalDuration", &MerchantShip::arrivalDuration, engine::FieldRange::AtLeast(0))
        .Field("arrivalEase", &MerchantShip::arrivalEase)
        .Field("travelPointsArrival", &MerchantShip::travelPointsArrival)
        .Field("_pathPointsArrival", &MerchantShip::_pathPointsArrival)
        .Field("departureDuration", &MerchantShip::departureDuration, engine::FieldRange::AtLeast(0))
        .Field("departureEase", &MerchantShip::departureEase)
        .Field("travelPointsDeparture", &MerchantShip::travelPointsDeparture)
        .Field("_pathPointsDeparture", &MerchantShip::_pathPointsDeparture)
        .Field("spawnMinSecondsSinceLastSpawn", &MerchantShip::spawnMinSecondsSinceLastSpawn,
               engine::FieldRange::AtLeast(0))
        .Field("spawnMaxSecondsSinceLastSpawn", &MerchantShip::spawnMaxSecondsSinceLastSpawn,
               engine::FieldRange::AtLeast(0))
        .Field("IsShipDocked", &MerchantShip::_isShipDocked)
        .Field("CanTakeItems", &MerchantShip::_canTakeItems)
        .Field("shipCanLeaveDock", &MerchantShip::shipCanLeaveDock)
        .Field("shipShouldLeaveDock", &MerchantShip::shipShouldLeaveDock)
        .Field("_amountOfTasksGenerated", &MerchantShip::_amountOfTasksGenerated)
        .Field("_amountOfTasksCompleted", &MerchantShip::_amountOfTasksCompleted)
        .Field("_originalPosition", &MerchantShip::_originalPosition)
        .Method("ShipCanLeaveDock", &MerchantShip::ShipCanLeaveDock);

    // The three grid dimensions go from 0 to 64, so width x depth x height gives at most 64 x 64 x
    // 64 = 262144 slots, and a 0 in one of them gives none. Width and depth spacing must not be
    // negative, whereas heightSpacing, layerOffset and cellSize carry no range. A MaxSlots value
    // from content does not last, because Awake and Start compute it anew. The slot table and
    // _itemsOnTheirWay are not registered; Start builds the table and RecalculatePlacingZones
    // replaces it.
    engine::Register<DeckPlacingZone>("DeckPlacingZone")
        .Field("acceptableItemType", &DeckPlacingZone::acceptableItemType)
        .Field("tweenSettingsValue", &DeckPlacingZone::tweenSettingsValue)
        .Field("taskImage", &DeckPlacingZone::taskImage)
        .Field("taskAmountTxt", &DeckPlacingZone::taskAmountTxt)
        .Field("width", &DeckPlacingZone::width, engine::FieldRange::Between(0, 64))
        .Field("widthSpacing", &DeckPlacingZone::widthSpacing, engine::FieldRange::AtLeast(0))
        .Field("depth", &DeckPlacingZone::depth, engine::FieldRange::Between(0, 64))
        .Field("depthSpacing", &DeckPlacingZone::depthSpacing, engine::FieldRange::AtLeast(0))
        .Field("height", &DeckPlacingZone::height, engine::FieldRange::Between(0, 64))
        .Field("heightSpacing", &DeckPlacingZone::heightSpacing)
        .Field("layerOffset", &DeckPlacingZone::layerOffset)
        .Field("cellSize", &DeckPlacingZone::cellSize)
        .Field("FreeSlots", &DeckPlacingZone::_freeSlots)
        .Field("OccupiedSlots", &DeckPlacingZone::_occupiedSlots)
        .Field("MaxSlots", &DeckPlacingZone::_maxSlots, engine::FieldRange::AtLeast(0))
        .Field("_placedItems", &DeckPlacingZone::_placedItems)
        .Field("_nextPlacingIndex", &DeckPlacingZone::_nextPlacingIndex)
        .Field("_taskNeedAmount", &DeckPlacingZone::_taskNeedAmount)
        .Method("RecalculatePlacingZones", &DeckPlacingZone::RecalculatePlacingZones)
        .Method("DestroyAllItemsAndReset", &DeckPlacingZone::DestroyAllItemsAndReset);

    // The trigger methods are registered because DeckDelivery never calls them itself; they are
    // reached by name from outside. PayReward needs no entry, since OnEnable attaches it to the
    // ship's reward event in code.
    engine::Register<DeckDelivery>("DeckDelivery")
        .Field("merchantShip", &DeckDelivery::merchantShip)
        .Field("moneyStack", &DeckDelivery::moneyStack)
        .Field("_isGiverInRange", &DeckDelivery::_isGiverInRange)
        .Field("_currentItemGiver", &DeckDelivery::_currentItemGiver)
        .Method("TriggerEntered", &DeckDelivery::TriggerEntered)
        .Method("TriggerExited", &DeckDelivery::TriggerExited);
}

}  // namespace farm
