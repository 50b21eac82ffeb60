// PlacingZone: a shelf. Characters carrying its kind stock it one item at a time, each
// flying into the next free slot of its grid; the customer at the front of its queue is
// watched as it approaches and, once close, handed items one per frame, last placed first.
// The number of items on it is saved and the display rebuilt from it at start.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include "GameTypes.h"
#include "_01_Scripts/Gameplay/SlotGrid.h"

namespace engine {
class ObjectTemplate;
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}
namespace farm::_01_Scripts::Interfaces {
class IItemGiver;
class IGroceryItemTaker;
}  // namespace farm::_01_Scripts::Interfaces

namespace farm::_01_Scripts::Gameplay {

class Item;
class ItemType;

/// A shelf: stocked by item givers, sold from to the customer its shopping spot assigns.
class PlacingZone : public engine::Component {
public:
    /// The shelf's kind, and the template its display is rebuilt from at start.
    const engine::ObjectTemplate* acceptableItem = nullptr;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Where the served customer stands; its distance is measured from here.
    engine::Ref<engine::Transform> takerSpot;
    /// Where stockers walk to in order to deliver.
    engine::Ref<engine::Transform> triggerSpot;
    // The slot grid; layerOffset is applied once per layer step.
    int width = 1;
    float widthSpacing = 0;
    int depth = 1;
    float depthSpacing = 0;
    int height = 1;
    float heightSpacing = 0;
    glm::vec3 layerOffset{0};
    float cellSize = 0;

    // Runtime state, written only by the shelf.
    /// A giver is being served.
    bool _isGiverInRange = false;
    engine::Ref<Interfaces::IItemGiver> _currentItemGiver;
    /// Givers in the trigger in arrival order, the served one included.
    std::vector<engine::Ref<Interfaces::IItemGiver>> _itemGiversInRange;
    engine::Ref<engine::Transform> currentItemGiverDebug;
    /// Transforms of the listed givers; a giver is listed once.
    std::vector<engine::Ref<engine::Transform>> itemGiverInRangeDebug;
    /// The assigned customer has arrived and is being served.
    bool _isTakerInRange = false;
    /// Last measured distance (metres) of the assigned customer to takerSpot.
    float _takerDistanceToZone = 0;
    engine::Ref<Interfaces::IGroceryItemTaker> _assignedTaker;
    /// Raised when the served customer is full; its shopping spot subscribes.
    engine::Event<> OnPlacingZoneAvailable;
    /// width x depth x height.
    int _maxSlots = 0;
    /// Items on the shelf in placing order; the last is the top.
    std::vector<engine::Ref<Item>> _placedItems;
    SlotGrid::PlacingZones _placingZones;
    /// Slot for the next item; equals the number of placed items.
    int _nextPlacingIndex = 0;

    int FreeSlots() const { return _freeSlots; }
    /// Items on the shelf; saved, and restored before the shelf wakes.
    int OccupiedSlots() const { return _occupiedSlots; }

    /// Bound to the shelf's trigger relay (stocking side).
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);
    /// Called by the shopping spot whenever its queue changes; each call starts its own
    /// approach check.
    void AssignTakerThatWillCome(Interfaces::IGroceryItemTaker* groceryItemTaker);
    void RemoveAssignedItemTaker();
    /// The kind of acceptableItem (null without one).
    ItemType* GetAcceptableItemType() const;
    /// World positions of takerSpot and triggerSpot (the shelf's own without them).
    glm::vec3 GetTakerSpotPos() const;
    glm::vec3 GetTriggerSpotPos() const;

    void Start() override;

private:
    friend void farm::RegisterGameplayTypes();

    void LoadItemsOnStart();
    void TakeGiverItemsAndPlaceThem();
    void AddObjToPlacingZone(Item* item);
    void ItemLanded(Item* item);
    void RemoveCurrentItemGiverAndSetupNextIfAvailable();
    engine::Routine MeasureAssignedTakerDistance();
    engine::Routine GiveAssignedTakerItemsToCarry();
    Item* GetLastPlacedItem();
    void ReleaseAssignedTaker();

    int _freeSlots = 0;
    int _occupiedSlots = 0;
    engine::Ref<Item> _itemOnItsWay;  // the one item flying onto the shelf, if any
    mutable ItemType* _acceptableItemType = nullptr;
    mutable bool _acceptableItemTypeKnown = false;
};

}  // namespace farm::_01_Scripts::Gameplay
