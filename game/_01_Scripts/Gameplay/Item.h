// Item: the component on every object the characters carry and the stations hold.
#pragma once

#include "engine/core/Component.h"

namespace farm::_01_Scripts::Gameplay {

class ItemType;

/// A carried or displayed item of one kind.
class Item : public engine::Component {
public:
    /// The item's kind, set on each item template.
    ItemType* myItemType = nullptr;
    /// Cleared when the item enters a carrier.
    bool isFreelyCollectable = true;
};

}  // namespace farm::_01_Scripts::Gameplay
