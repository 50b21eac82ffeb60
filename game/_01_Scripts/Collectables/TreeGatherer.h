// TreeGatherer: the axe. While a tree is being cut the axe model shows and the cutting
// animation plays; the tree itself times the cut and throws out the items.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Object.h"

#include "_01_Scripts/Collectables/Gatherer.h"

namespace engine {
class Animator;
}

namespace farm::_01_Scripts::Collectables {

/// Gatherer for trees: axe, "TreeCut" animation and a heavy haptic per cut.
class TreeGatherer : public Gatherer {
public:
    /// The player's animation controller.
    engine::Ref<engine::Animator> animator;
    /// The axe model, shown only during a cut.
    engine::Ref<engine::GameObject> axeObj;

    /// Animation state played for each cut.
    static inline const std::string TreeCut{"TreeCut"};

    void GatherGatherable(Interfaces::IGatherable* toGather, std::function<void()> callback) override;

    void Awake() override;
};

}  // namespace farm::_01_Scripts::Collectables
