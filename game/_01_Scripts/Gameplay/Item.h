// Item: the component on every object the characters carry and the stations hold.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class ObjectTemplate;
class World;
}  // namespace engine

namespace farm::_01_Scripts::Gameplay {

class ItemType;

/// A carried or displayed item of one kind.
class Item : public engine::Component {
public:
    /// The item's kind, set on each item template.
    ItemType* myItemType = nullptr;
    /// Cleared when the item enters a carrier.
    bool isFreelyCollectable = true;

    /// The kind of the items a template builds (null without a template or an Item on
    /// it). Only known by building one; the probe never wakes.
    static ItemType* KindOfTemplate(engine::World& world, const engine::ObjectTemplate* itemTemplate);
};

}  // namespace farm::_01_Scripts::Gameplay
