// Customer: a shopper with one task (a number of items of one kind). It draws the task at
// start, shows it in a bubble, collects the items a shelf hands it, then goes to a register,
// pays, and leaves through the exit. Walking and carrying are its other components' work.
#pragma once

#include <string>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include "GameTypes.h"
#include "_01_Scripts/Interfaces/IGroceryItemTaker.h"

namespace engine {
class GameObject;
class TextLabel;
class UIImage;
}  // namespace engine
namespace farm::_01_Scripts::Gameplay {
class CustomerTask;
class ItemCarrier;
}  // namespace farm::_01_Scripts::Gameplay

namespace farm {
void RegisterCustomerTypes();
}

namespace farm::_01_Scripts::Characters {

class CustomerWalk;

/// The shopping character: its task, its bubble, and the steps of its visit.
class Customer : public engine::Component, public Interfaces::IGroceryItemTaker {
public:
    /// The bubble above the customer; the queues show and hide it.
    engine::Ref<engine::GameObject> taskCanvas;
    /// The task's icon, later the register icon.
    engine::Ref<engine::UIImage> taskImage;
    /// "carried/needed".
    engine::Ref<engine::TextLabel> taskAmountTxt;
    engine::Ref<Gameplay::ItemCarrier> myItemCarrier;
    engine::Ref<CustomerWalk> myWalkScript;

    /// Raised once, when the last needed item has been reserved.
    engine::Event<> OnTaskCompleted;
    /// Raised once, when the customer sets off to the exit.
    engine::Event<> OnExitTheStore;

    bool IsTaskCompleted() const { return _isTaskCompleted; }
    /// Set when it heads for the exit; only such customers are removed there.
    bool ShouldBeDestroyed() const { return _shouldBeDestroyed; }
    Gameplay::CustomerTask* MyTask() const { return _myTask; }
    int TaskNeedAmount() const { return _taskNeedAmount; }

    void GoToDestination(glm::vec3 pos);
    void WanderAround(bool shouldWanderAround);
    void SetTargetToRotateTo(engine::Transform* target);
    void ActivateTaskUi(bool active);
    /// Items needed times the task's worth.
    int AmountOfMoneyToGive() const;
    /// Heads for the exit once the task is done; otherwise does nothing.
    void ExitTheStore();

    // IGroceryItemTaker
    Gameplay::ItemType* GetMyItemType() const override;
    int GetAmountOfFreeCarryingSlots() override;
    void IncreaseAmountOfCarriedItems(int amount) override;
    void AddItemToCarry(Gameplay::Item* item) override;
    engine::Transform* GetMyTransform() override;
    void StopForTake() override {}
    /// Only produce beds call this, and they never serve customers.
    void PlayForItemTake() override;

    void Start() override;
    void OnDestroy() override;

private:
    friend void farm::RegisterCustomerTypes();

    void SetupTask();
    void CarriedAmountChanged(int freeSlots);
    void CheckTask();
    void UpdateTaskText();

    Gameplay::CustomerTask* _myTask = nullptr;
    int _taskNeedAmount = 0;
    bool _isTaskCompleted = false;
    bool _shouldBeDestroyed = false;
    bool _subscribed = false;
    bool _noTaskWarned = false;
};

}  // namespace farm::_01_Scripts::Characters
