// DeckPlacingZone: one cargo area on the merchant ship's deck. Each visit the ship gives it
// a task (one kind of item, an amount); it shows the task's icon and a delivered/needed
// counter, lays delivered items out on its slot grid, reports when the amount is reached,
// and throws its cargo away once the ship has left.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "_01_Scripts/Gameplay/SlotGrid.h"

namespace engine {
class TextLabel;
class UIImage;
}  // namespace engine
namespace farm {
void RegisterDeckTypes();
}
namespace farm::_01_Scripts::GameDataSystemScripts {
class TweenSettingsValue;
}
namespace farm::_01_Scripts::Gameplay {
class CustomerTask;
class Item;
class ItemType;
}  // namespace farm::_01_Scripts::Gameplay

namespace farm::_01_Scripts::Deck {

/// A deck zone of the merchant ship: takes the items of its current task into its grid.
class DeckPlacingZone : public engine::Component {
public:
    /// The only kind taken during this visit (set by SetupTask).
    Gameplay::ItemType* acceptableItemType = nullptr;
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Shows the task's icon.
    engine::Ref<engine::UIImage> taskImage;
    /// Shows delivered over needed items ("2/5").
    engine::Ref<engine::TextLabel> taskAmountTxt;
    // The slot grid; layerOffset is applied once per layer step.
    int width = 1;
    float widthSpacing = 0;
    int depth = 1;
    float depthSpacing = 0;
    int height = 1;
    float heightSpacing = 0;
    glm::vec3 layerOffset{0};
    float cellSize = 0;

    /// Called at the landing that makes OccupiedSlots reach the task's amount; once per task.
    engine::Event<> OnTaskCompleted;

    /// Items the task still lacks, counting those already on their way.
    int FreeSlots() const { return _freeSlots; }
    void SetFreeSlots(int value) { _freeSlots = value; }
    /// Items that have landed during this visit.
    int OccupiedSlots() const { return _occupiedSlots; }
    /// width x depth x height.
    int MaxSlots() const { return _maxSlots; }

    /// Gives the zone its task for this visit and shows "0/amount".
    void SetupTask(Gameplay::CustomerTask* task, int taskAmountNeeded);
    /// Reserves the next slot and flies the item into it; it counts when it lands.
    void AddObjToPlacingZone(Gameplay::Item* item);
    /// Rebuilds the slot table from where the zone is now (the ship has moved).
    void RecalculatePlacingZones();
    /// Destroys the cargo (also items still flying in) and zeroes the counters.
    void DestroyAllItemsAndReset();
    Gameplay::ItemType* GetAcceptableItemType() const { return acceptableItemType; }

    void Awake() override;
    void Start() override;

private:
    friend void farm::RegisterDeckTypes();

    void ItemLanded(Gameplay::Item* item);
    void WriteAmount();

    int _freeSlots = 0;
    int _occupiedSlots = 0;
    int _maxSlots = 0;
    /// The items lying on the zone; exists from start on.
    std::vector<engine::Ref<Gameplay::Item>> _placedItems;
    bool _placedItemsCreated = false;
    /// Sent but not landed yet.
    std::vector<engine::Ref<Gameplay::Item>> _itemsOnTheirWay;
    Gameplay::SlotGrid::PlacingZones _placingZones;
    int _nextPlacingIndex = 0;
    int _taskNeedAmount = 0;
};

}  // namespace farm::_01_Scripts::Deck
