/*
 * Makes the gathering components and the tree known to content by name, with the fields it can
 * fill in and the methods it can call.
 */
#include "GameTypes.h"

#include "engine/core/content/TypeRegistry.h"
#include "engine/services/Animator.h"

#include "_01_Scripts/Characters/Player.h"
#include "_01_Scripts/Collectables/CollectableTree.h"
#include "_01_Scripts/Collectables/Gatherer.h"
#include "_01_Scripts/Collectables/GatheringChecker.h"
#include "_01_Scripts/Collectables/PlantGatherer.h"
#include "_01_Scripts/Collectables/TreeGatherer.h"
#include "_01_Scripts/GameDataSystemScripts/TweenSettingsValue.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Gameplay/ItemType.h"
#include "_01_Scripts/Interfaces/IRawItemTaker.h"

namespace farm {

// The gatherers first, so the checker's references to them read naturally.
void RegisterCollectablesTypes() {
    using namespace farm::_01_Scripts::Collectables;

    // Both members are protected and reached through friendship. Content needs to set only
    // itemTakerObj, since Start overwrites itemTaker with the role found on that object.
    engine::Register<Gatherer>("Gatherer")
        .Field("itemTakerObj", &Gatherer::itemTakerObj)
        .Field("itemTaker", &Gatherer::itemTaker);

    // Lists just its own two fields; the taker fields come from the Gatherer registration through
    // Base.
    engine::Register<TreeGatherer>("TreeGatherer")
        .Base<Gatherer>()
        .Field("animator", &TreeGatherer::animator)
        .Field("axeObj", &TreeGatherer::axeObj);

    // Adds no fields of its own, but needs the entry so content can create it and assign it as a
    // Gatherer.
    engine::Register<PlantGatherer>("PlantGatherer").Base<Gatherer>();

    // CheckForGathering is registered so the player's stopped-moving event can call it by name.
    // The collider buffer is left out because it is scratch space for a single search.
    engine::Register<GatheringChecker>("GatheringChecker")
        .Field("gatherLayer", &GatheringChecker::gatherLayer)
        .Field("itemCarrier", &GatheringChecker::itemCarrier)
        .Field("player", &GatheringChecker::player)
        .Field("treeType", &GatheringChecker::treeType)
        .Field("treeGatherer", &GatheringChecker::treeGatherer)
        .Field("plantType", &GatheringChecker::plantType)
        .Field("plantGatherer", &GatheringChecker::plantGatherer)
        .Field("gatherRadius", &GatheringChecker::gatherRadius)
        .Field("gatherRange", &GatheringChecker::gatherRange)
        .Field("_isGathering", &GatheringChecker::_isGathering)
        .Method("CheckForGathering", &GatheringChecker::CheckForGathering);

    // A content value for _isGatherable does not last: Start recomputes it from whether
    // collectablePieces is empty. The recorded scales are not registered, as Awake rebuilds them
    // from the placed pieces.
    engine::Register<CollectableTree>("CollectableTree")
        .Field("tweenSettingsValue", &CollectableTree::tweenSettingsValue)
        .Field("myType", &CollectableTree::myType)
        .Field("collectablePieces", &CollectableTree::collectablePieces)
        .Field("toSpawnAfterCut", &CollectableTree::toSpawnAfterCut)
        .Field("amountToSpawnPerLostPiece", &CollectableTree::amountToSpawnPerLostPiece)
        .Field("spawnRadius", &CollectableTree::spawnRadius)
        .Field("_isGatherable", &CollectableTree::_isGatherable)
        .Method("Regrow", &CollectableTree::Regrow);
}

}  // namespace farm
