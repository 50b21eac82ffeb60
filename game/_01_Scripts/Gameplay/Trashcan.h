// Trashcan: empties the stack of whoever stands at it, one item after another, whatever
// their kind. A hint is shown until the first time anything is thrown away.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::GameDataSystemScripts {
class BoolValue;
class TweenSettingsValue;
}  // namespace farm::_01_Scripts::GameDataSystemScripts
namespace farm::_01_Scripts::Interfaces {
class IItemGiver;
}

namespace farm::_01_Scripts::Gameplay {

class Item;

/// The scene's trash can; stockers find it by type.
class Trashcan : public engine::Component {
public:
    /// True once anything has been thrown away (saved when the value is savable).
    GameDataSystemScripts::BoolValue* compostUsed = nullptr;
    /// The hint shown while compostUsed is false.
    engine::Ref<engine::GameObject> compostUsedUi;
    /// Supplies the flight of an item into the can.
    GameDataSystemScripts::TweenSettingsValue* tweenSettingsValue = nullptr;
    /// Where stockers walk to, inside the can's trigger.
    engine::Ref<engine::Transform> triggerSpot;

    // Runtime state, written only by the can.
    /// A giver is being emptied.
    bool isGiverInRange = false;
    engine::Ref<Interfaces::IItemGiver> _currentItemGiver;

    /// Bound to the can's trigger relay.
    void TriggerEntered(engine::Transform* other);
    void TriggerExited(engine::Transform* other);
    /// World position of triggerSpot (the can's own without one).
    glm::vec3 GetTriggerSpotPos() const;

    void Start() override;

private:
    friend void farm::RegisterGameplayTypes();

    void TakeGiverItemsAndDiscardThem();
    void DiscardItem(Item* item);
    void ItemLanded(Item* item);

    engine::Ref<Item> _itemOnItsWay;  // the one item flying into the can, if any
};

}  // namespace farm::_01_Scripts::Gameplay
