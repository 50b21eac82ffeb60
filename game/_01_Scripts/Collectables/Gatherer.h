// Gatherer: the base of the player's gathering tools. The checker hands a gatherer one
// gatherable at a time and stays busy until the gatherer reports the gather ended.
#pragma once

#include <functional>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace farm::_01_Scripts::Interfaces {
class IGatherable;
class IRawItemTaker;
}  // namespace farm::_01_Scripts::Interfaces

namespace farm::_01_Scripts::Collectables {

/// One kind of gathering (trees, plants); gathered items go to the item taker.
class Gatherer : public engine::Component {
public:
    /// Performs one gather; callback runs exactly once, when the gather has ended. The base
    /// version gathers nothing and ends at once, so a checker given it never stays busy.
    virtual void GatherGatherable(Interfaces::IGatherable* toGather, std::function<void()> callback);

    void Start() override;

protected:
    friend void farm::RegisterCollectablesTypes();

    /// The object that receives what is gathered (the player).
    engine::Ref<engine::GameObject> itemTakerObj;
    /// Its raw item taker role, taken at start.
    engine::Ref<Interfaces::IRawItemTaker> itemTaker;
};

}  // namespace farm::_01_Scripts::Collectables
