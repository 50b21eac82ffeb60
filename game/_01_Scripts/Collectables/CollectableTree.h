// CollectableTree: a tree made of pieces (fruit clusters, branches). Each cut shakes it,
// takes away its last remaining piece and throws out items that fly into the cutter's
// carrier; once the last piece is gone it waits, regrows every piece and is ready again.
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"
#include "_01_Scripts/Interfaces/IGatherable.h"
#include "_01_Scripts/Interfaces/IGrowable.h"

namespace engine {
class ObjectTemplate;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}
namespace farm::_01_Scripts::Gameplay {
class ItemType;
}

namespace farm::_01_Scripts::Collectables {

/// A gatherable, regrowing tree.
class CollectableTree : public engine::Component, public Interfaces::IGatherable, public Interfaces::IGrowable {
public:
    /// Source of every timing of the tree (cut delay, shake, regrowth, thrown items).
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// The tree's gatherable type; the checker picks the tree gatherer by it.
    Gameplay::ItemType* myType = nullptr;
    /// The cuttable pieces, cut from the last towards the first.
    std::vector<engine::Ref<engine::Transform>> collectablePieces;
    /// Instantiated for each item thrown out; it must carry an Item.
    const engine::ObjectTemplate* toSpawnAfterCut = nullptr;
    /// Items thrown out per piece cut.
    int amountToSpawnPerLostPiece = 0;
    /// Distance (metres) from the tree at which thrown items land.
    float spawnRadius = 0;

    // IGatherable
    /// Cuts one piece; callback runs when the cut ends, then the items fly to itemTaker. A
    /// cut throws out no more items than itemTaker has free slots at that moment.
    void Gather(Interfaces::IRawItemTaker* itemTaker, std::function<void()> callback) override;
    Gameplay::ItemType* GetMyType() override { return myType; }
    bool IsGatherable() const override { return _isGatherable; }
    engine::Transform* GetMyTransform() override { return &transform(); }

    // IGrowable
    /// Brings every piece back, growing from nothing; ready again when grown.
    void Regrow() override;

    void Awake() override;
    void Start() override;

private:
    friend void farm::RegisterCollectablesTypes();

    engine::Transform* GetCollectablePiece();
    void SpawnResult(Interfaces::IRawItemTaker* itemTaker);
    /// The scale a piece was placed with, which regrowth restores.
    glm::vec3 PlacedScale(size_t index) const;

    bool _isGatherable = true;
    std::vector<glm::vec3> _placedScales;
    bool _warnedNoItem = false;
};

}  // namespace farm::_01_Scripts::Collectables
