// IItemTaker: a character that receives items into its carrier.
#pragma once

namespace engine {
class Transform;
}
namespace farm::_01_Scripts::Gameplay {
class Item;
}

namespace farm::_01_Scripts::Interfaces {

/// Role of a character stations hand items to. A dispatch always runs
/// IncreaseAmountOfCarriedItems(1), then the flight, then AddItemToCarry on arrival.
class IItemTaker {
public:
    virtual ~IItemTaker() = default;

    /// Free slots in the carrier; givers stop at 0.
    virtual int GetAmountOfFreeCarryingSlots() = 0;
    /// Reserves slots at dispatch, before the item arrives.
    virtual void IncreaseAmountOfCarriedItems(int amount) = 0;
    /// The item's flight toward the taker has ended: the carrier takes it.
    virtual void AddItemToCarry(Gameplay::Item* item) = 0;
    /// A produce bed dispatched an item to this taker.
    virtual void PlayForItemTake() = 0;
    /// The item dispatched by a produce bed has arrived.
    virtual void StopForTake() = 0;
    virtual engine::Transform* GetMyTransform() = 0;
};

}  // namespace farm::_01_Scripts::Interfaces
