// ItemType: the kind of an item. An identity only: kinds compare by asset, never by content.
#pragma once

#include "engine/core/Asset.h"

namespace farm::_01_Scripts::Gameplay {

/// One kind of item (tomato, corn...); two items are of a kind when they share the asset.
class ItemType : public engine::DataAsset {};

}  // namespace farm::_01_Scripts::Gameplay
