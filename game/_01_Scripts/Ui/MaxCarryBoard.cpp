/*
 * Subscribes to the carrier's free-slot event while enabled and moves, shows or hides the sign in
 * response. Nothing is read at enable time, so the sign first changes when the carrier next raises
 * the event.
 */
#include "_01_Scripts/Ui/MaxCarryBoard.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

#include "_01_Scripts/Gameplay/ItemCarrier.h"

namespace farm::_01_Scripts::Ui {

void MaxCarryBoard::OnEnable() {
    Gameplay::ItemCarrier* carrier = itemCarrier.Get();
    if (!carrier) {
        engine::Log::Get().Warning(gameObject()->Path() + ": MaxCarryBoard has no itemCarrier; the sign never changes");
        return;
    }
    carrier->FreeCarryingSlotsValueChanged.Add(this, &MaxCarryBoard::FreeCarryingSlotsValueChanged);
    subscribedTo_ = carrier;
}

void MaxCarryBoard::OnDisable() {
    // Empty when the carrier was destroyed or OnEnable found none; then there is nothing to
    // remove.
    if (Gameplay::ItemCarrier* carrier = subscribedTo_.Get())
        carrier->FreeCarryingSlotsValueChanged.Remove(this, &MaxCarryBoard::FreeCarryingSlotsValueChanged);
    subscribedTo_ = nullptr;
}

// With 6 items held and 0 slots free, the sign goes to slot position 6 plus 0.45 upwards.
void MaxCarryBoard::FreeCarryingSlotsValueChanged(int freeSlots) {
    engine::GameObject* board = maxBoardHolder.Get();
    if (!board) return;
    // Just over the full stack, whatever the capacity has grown to.
    if (freeSlots == 0)
        if (Gameplay::ItemCarrier* carrier = itemCarrier.Get())
            board->transform().SetPosition(
                carrier->SlotWorldPosition(static_cast<size_t>(std::max(0, carrier->AmountOfCarryingItems()))) +
                glm::vec3(0, kAboveStack, 0));
    board->SetActive(freeSlots == 0);
}

}  // namespace farm::_01_Scripts::Ui
