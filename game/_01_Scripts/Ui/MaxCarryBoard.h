// MaxCarryBoard: the "max" sign over a carried stack, shown exactly while the carrier has
// no free slot left, placed just over the stack's top when it shows.
#pragma once

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "GameTypes.h"

namespace engine {
class GameObject;
}
namespace farm::_01_Scripts::Gameplay {
class ItemCarrier;
}

namespace farm::_01_Scripts::Ui {

/// Shows maxBoardHolder while itemCarrier reports 0 free slots.
class MaxCarryBoard : public engine::Component {
public:
    engine::Ref<Gameplay::ItemCarrier> itemCarrier;
    /// The sign; keeps its scene state until the carrier first reports a change.
    engine::Ref<engine::GameObject> maxBoardHolder;

    /// How far over the next free slot (the top of the stack) the sign's centre sits, metres.
    static constexpr float kAboveStack = 0.45f;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void farm::RegisterUiTypes();

    void FreeCarryingSlotsValueChanged(int freeSlots);

    // The carrier the handler went on, so it comes off the same one.
    engine::Ref<Gameplay::ItemCarrier> subscribedTo_;
};

}  // namespace farm::_01_Scripts::Ui
