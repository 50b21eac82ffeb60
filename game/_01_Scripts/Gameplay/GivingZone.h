// GivingZone: a produce bed. It grows items of one kind in the slots of its grid and hands
// them one at a time, every tenth of a second, to the harvesting characters standing in
// its trigger, serving one and keeping the others waiting in arrival order.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenScheduler.h"

#include "GameTypes.h"
#include "_01_Scripts/Gameplay/SlotGrid.h"
#include "_01_Scripts/Gameplay/Zone.h"

namespace engine {
class ObjectTemplate;
class ParticleEffect;
}  // namespace engine
namespace farm::DataSystem {
class GameEvent;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}
namespace farm::_01_Scripts::Interfaces {
class IRawItemTaker;
}

namespace farm::_01_Scripts::Gameplay {

class Item;
class ItemType;

/// A produce bed: grows items and hands them to raw item takers (player, stockers).
class GivingZone : public engine::Component {
public:
    /// New items grow from zero scale; when false they are ready at once.
    bool useGrowing = true;
    /// Seconds an item takes to grow.
    float growTime = 0;
    engine::Ease growEase = engine::Ease::OutQuad;
    /// Seconds before a new item is started (at start and after each item handed out);
    /// also how long the plant model takes to regrow.
    float spawnTimeBetweenItems = 0;
    engine::Ease plantGrowEase = engine::Ease::OutQuad;
    /// Radius (metres) of the circle around the bed on which handed items land.
    float spawnRadius = 0;
    // The slot grid, one growing spot per slot.
    int width = 1;
    float widthSpacing = 0;
    int depth = 1;
    float depthSpacing = 0;
    int height = 1;
    float heightSpacing = 0;
    std::vector<glm::vec3> layerOffsets{glm::vec3(0)};
    float cellSize = 0;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// What the bed produces; its item's kind is the bed's kind.
    const engine::ObjectTemplate* itemToGive = nullptr;
    /// Decorative plant that shrinks and regrows after each item.
    engine::Ref<engine::Transform> plantModel;
    engine::Ref<engine::ParticleEffect> particleToPlayOnItemGiven;
    /// Raised at start with the bed's object, so workers learn about new beds.
    DataSystem::GameEvent* OnGivingZoneAdded = nullptr;

    // Runtime state, written only by the bed.
    /// A taker is being served.
    bool isTakerInRange = false;
    engine::Ref<Interfaces::IRawItemTaker> _currentRawItemTaker;
    /// Takers in the trigger in arrival order, the served one included.
    std::vector<engine::Ref<Interfaces::IRawItemTaker>> _itemTakersInRange;
    /// One spot per grid slot, numbered as the grid.
    std::vector<Zone> _growingZones;
    const std::vector<Zone>& GrowingZones() const { return _growingZones; }
    SlotGrid::PlacingZones _placingZones;

    /// False while a field blocks the bed.
    bool CanGiveItems() const { return _canGiveItems; }
    void SetCanGiveItems(bool value) { _canGiveItems = value; }
    /// Growing spots without an item.
    int FreeSlots() const { return _freeSlots; }
    void SetFreeSlots(int value) { _freeSlots = value; }
    /// The kind of itemToGive (null without one); found once, by building the item.
    ItemType* GetSpawningItemType() const;

    /// Bound to the bed's trigger relay.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);

    /// Starts one item in the lowest free spot, if there is one.
    void SpawnNextItemToGiveIfPossible();

    void Start() override;
    void OnDestroy() override;

private:
    friend void farm::RegisterGameplayTypes();

    void GiveCurrentTakerItemsToCarry();
    void GiveOneItemToCurrentTaker();
    void RemoveCurrentTakerAddSetupNextInAvailable();
    void RegrowPlantModel();
    bool IsListed(const Interfaces::IRawItemTaker* taker) const;

    bool _canGiveItems = true;
    int _freeSlots = 0;
    engine::DelayedCallHandle _nextGive{};  // the serving loop's pending attempt
    glm::vec3 _plantModelScale{1};
    engine::Tween _plantRegrow;
    mutable ItemType* _spawningItemType = nullptr;
    mutable bool _spawningItemTypeKnown = false;
};

}  // namespace farm::_01_Scripts::Gameplay
