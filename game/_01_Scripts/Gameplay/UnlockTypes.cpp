// Content registration of the unlock tiles, upgrade zones and SpawnOnce.
#include "GameTypes.h"

#include <algorithm>

#include "engine/core/content/TypeRegistry.h"

#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/GameDataSystemScripts/IntValue.h"
#include "_01_Scripts/GameDataSystemScripts/ScriptableEvents/GameEvent.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/GroundUnlockerItem.h"
#include "_01_Scripts/Gameplay/GroundUnlockerMoney.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Gameplay/SpawnOnce.h"
#include "_01_Scripts/Gameplay/Unlocker.h"
#include "_01_Scripts/Gameplay/UpgradeZone.h"
#include "_01_Scripts/Interfaces/IItemGiver.h"
#include "_01_Scripts/Interfaces/IUnlocker.h"

// UpgradeEventPerLevel is a plain struct rather than a component. It is named here at global scope
// with its full path, ahead of its own registration and of the UpgradeZone field that holds a
// vector of it.
ENGINE_RECORD(farm::_01_Scripts::Gameplay::UpgradeZone::UpgradeEventPerLevel);

namespace farm {

namespace {
// A price still to pay: none of it up to all of it.
engine::FieldRange WholePrice(int price) { return engine::FieldRange::Between(0, std::max(0, price)); }
}  // namespace

// Each entry ties a string to a member, so a member can be renamed freely while its string stays,
// but a changed string no longer matches content that uses the old one. UpgradeZone declares this
// function a friend, which is what lets its private fields be bound.
void RegisterUnlockTypes() {
    using namespace farm::_01_Scripts::Gameplay;

    // Registered ahead of the two tile types that name it as their Base and do not list
    // OnUnlockerUnlocked themselves. The code-side event Unlocked is not bound, since subscribers
    // add themselves to it at run time.
    engine::Register<Unlocker>("Unlocker").Field("OnUnlockerUnlocked", &Unlocker::OnUnlockerUnlocked);

    // The saved price is checked against this tile's own objUnlockPrice: with a price of 50, a
    // saved 20 lies within 0 to 50, while 70 lies outside and the fallback is 50. Zero must stay
    // in the range, because Unlocker::RestoredPaidInFull takes a restored 0 as paid in full. That
    // function also looks the value up under the string "currentPrice", so the two strings must
    // stay the same.
    engine::Register<GroundUnlockerMoney>("GroundUnlockerMoney")
        .Base<Unlocker>()
        .Field("unlocked", &GroundUnlockerMoney::unlocked)
        .Field("locked", &GroundUnlockerMoney::locked)
        .Field("toActivateOnce", &GroundUnlockerMoney::toActivateOnce)
        .Field("priceTxt", &GroundUnlockerMoney::priceTxt)
        .Field("moneyModel", &GroundUnlockerMoney::moneyModel)
        .Field("tweenSettingsValue", &GroundUnlockerMoney::tweenSettingsValue)
        .Field("objUnlockPrice", &GroundUnlockerMoney::objUnlockPrice, engine::FieldRange::AtLeast(0))
        .Field("currentPrice", &GroundUnlockerMoney::currentPrice, engine::FieldRange::AtLeast(0))
        .Field("_currentDisplayPrice", &GroundUnlockerMoney::_currentDisplayPrice)
        .Field("takeMoneyCallDelay", &GroundUnlockerMoney::takeMoneyCallDelay, engine::FieldRange::AtLeast(0))
        .Field("_editedMoneyCallDelay", &GroundUnlockerMoney::_editedMoneyCallDelay)
        .Field("isUnlockerInRange", &GroundUnlockerMoney::isUnlockerInRange)
        .Field("_currentUnlocker", &GroundUnlockerMoney::_currentUnlocker)
        .Field("_isUnlockerGivingMoney", &GroundUnlockerMoney::_isUnlockerGivingMoney)
        .Method("TriggerEntered", &GroundUnlockerMoney::TriggerEntered)
        .Method("TriggerExited", &GroundUnlockerMoney::TriggerExited)
        // A damaged save owes the whole price: never a tile on credit.
        .Saved(
            "currentPrice", [](const GroundUnlockerMoney& t) { return WholePrice(t.objUnlockPrice); },
            [](const GroundUnlockerMoney& t) { return t.objUnlockPrice; });

    // The save rule is that of the money tile, written again because its lambdas take the concrete
    // tile type. With a price of 10, a saved 4 means four items are still owed.
    engine::Register<GroundUnlockerItem>("GroundUnlockerItem")
        .Base<Unlocker>()
        .Field("unlocked", &GroundUnlockerItem::unlocked)
        .Field("locked", &GroundUnlockerItem::locked)
        .Field("toActivateOnce", &GroundUnlockerItem::toActivateOnce)
        .Field("priceTxt", &GroundUnlockerItem::priceTxt)
        .Field("icon", &GroundUnlockerItem::icon)
        .Field("tweenSettingsValue", &GroundUnlockerItem::tweenSettingsValue)
        .Field("acceptableItemType", &GroundUnlockerItem::acceptableItemType)
        .Field("itemIcon", &GroundUnlockerItem::itemIcon)
        .Field("objUnlockPrice", &GroundUnlockerItem::objUnlockPrice, engine::FieldRange::AtLeast(0))
        .Field("currentPrice", &GroundUnlockerItem::currentPrice, engine::FieldRange::AtLeast(0))
        .Field("_currentDisplayPrice", &GroundUnlockerItem::_currentDisplayPrice)
        .Field("isItemGiverInRange", &GroundUnlockerItem::isItemGiverInRange)
        .Field("_currentItemGiver", &GroundUnlockerItem::_currentItemGiver)
        .Method("TriggerEntered", &GroundUnlockerItem::TriggerEntered)
        .Method("TriggerExited", &GroundUnlockerItem::TriggerExited)
        .Saved(
            "currentPrice", [](const GroundUnlockerItem& t) { return WholePrice(t.objUnlockPrice); },
            [](const GroundUnlockerItem& t) { return t.objUnlockPrice; });

    // Entries are found by position and not by forLevel, so their order in content matters. With
    // three entries, the last having forLevel 3, level 1 buys entry 0 and level 2 buys entry 1;
    // level 3 is the top, where PriceOfLevel gives 0.
    engine::Register<UpgradeZone::UpgradeEventPerLevel>("UpgradeEventPerLevel")
        .Field("forLevel", &UpgradeZone::UpgradeEventPerLevel::forLevel)
        .Field("priceForLevel", &UpgradeZone::UpgradeEventPerLevel::priceForLevel, engine::FieldRange::AtLeast(0))
        .Field("onUpgrade", &UpgradeZone::UpgradeEventPerLevel::onUpgrade);

    // The upper limit of the saved price comes from PriceOfLevel, which reads the shared level, so
    // a level restored too late would check the price against the wrong entry. At a level costing
    // 100 the range is 0 to 100 and the fallback 100; at the top both shrink to 0. The
    // isUpgradedFully field is worked out again from the level each time the zone is enabled.
    engine::Register<UpgradeZone>("UpgradeZone")
        .Field("myUpgradeLevel", &UpgradeZone::myUpgradeLevel)
        .Field("canvasCost", &UpgradeZone::canvasCost)
        .Field("priceTxt", &UpgradeZone::priceTxt)
        .Field("upgradeLevelTxt", &UpgradeZone::upgradeLevelTxt)
        .Field("upgradeText", &UpgradeZone::upgradeText)
        .Field("moneyModel", &UpgradeZone::moneyModel)
        .Field("tweenSettingsValue", &UpgradeZone::tweenSettingsValue)
        .Field("upgradeEventsPerLevel", &UpgradeZone::upgradeEventsPerLevel)
        .Field("currentPrice", &UpgradeZone::currentPrice, engine::FieldRange::AtLeast(0))
        .Field("_currentDisplayPrice", &UpgradeZone::_currentDisplayPrice)
        .Field("takeMoneyCallDelay", &UpgradeZone::takeMoneyCallDelay, engine::FieldRange::AtLeast(0))
        .Field("_editedMoneyCallDelay", &UpgradeZone::_editedMoneyCallDelay)
        .Field("isUnlockerInRange", &UpgradeZone::isUnlockerInRange)
        .Field("_currentUnlocker", &UpgradeZone::_currentUnlocker)
        .Field("_isUnlockerGivingMoney", &UpgradeZone::_isUnlockerGivingMoney)
        .Field("isUpgradedFully", &UpgradeZone::_isUpgradedFully)
        .Method("TriggerEntered", &UpgradeZone::TriggerEntered)
        .Method("TriggerExited", &UpgradeZone::TriggerExited)
        // What is left of the current level's price (its level restored first, as a shared value).
        .Saved(
            "currentPrice", [](const UpgradeZone& z) { return WholePrice(z.PriceOfLevel()); },
            [](const UpgradeZone& z) { return z.PriceOfLevel(); });

    // Only the two inputs are bound, with no Saved rule.
    engine::Register<SpawnOnce>("SpawnOnce")
        .Field("whatToSpawn", &SpawnOnce::whatToSpawn)
        .Field("spawnOffset", &SpawnOnce::spawnOffset);
}

}  // namespace farm
