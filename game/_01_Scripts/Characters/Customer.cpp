/*
 * Runs a shopper's visit as a chain in which each step sets off the next. SetupTask draws a task,
 * opens as many carrying slots as it needs, listens to the carrier's count and asks for a shelf.
 * Each change of that count runs CheckTask, which sends the customer to the registers once the
 * need is met. ExitTheStore is the last step and does nothing before the task is completed. The
 * carrier, walk script and bubble parts are looked up at each use, and a missing one skips just
 * its own part.
 */
#include "_01_Scripts/Characters/Customer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/services/TextLabel.h"
#include "engine/services/UIImage.h"

#include "_01_Scripts/CallSound.h"
#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Gameplay/CustomerTask.h"
#include "_01_Scripts/Gameplay/ItemCarrier.h"
#include "_01_Scripts/Managers/CustomerExit.h"
#include "_01_Scripts/Managers/CustomerGroceryFinder.h"
#include "_01_Scripts/Managers/CustomerTaskGiver.h"
#include "_01_Scripts/Managers/RegistersManager.h"

namespace farm::_01_Scripts::Characters {

namespace {
// Seconds between attempts to draw a task while the store has none in use.
constexpr float kTaskRetryDelay = 1.0f;
}  // namespace

void Customer::Start() { SetupTask(); }

// The subscription is made only once a task has been drawn, so a customer destroyed while still
// retrying has nothing to remove.
void Customer::OnDestroy() {
    if (_subscribed) {
        if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get())
            carrier->AmountOfCarryingItemsValueChanged.Remove(this, &Customer::CarriedAmountChanged);
        _subscribed = false;
    }
}

void Customer::SetupTask() {
    Managers::CustomerTaskGiver* giver = Managers::CustomerTaskGiver::Instance();
    _myTask = giver ? giver->GetRandomCustomerTask() : nullptr;
    if (!_myTask) {
        // The store sells nothing we can be given yet; ask again instead of shopping for nothing.
        if (!_noTaskWarned)
            engine::Log::Get().Warning(gameObject()->Path() + ": Customer found no task in use; trying again");
        _noTaskWarned = true;
        world().DelayedCall(
            kTaskRetryDelay, [this] { SetupTask(); }, this);
        // No slots have been set and nothing is subscribed yet, so the retry can run the whole
        // method again without doubling anything.
        return;
    }
    world().assets().Use(_myTask);
    if (engine::UIImage* image = taskImage.Get()) image->SetSprite(_myTask->taskIcon);
    _taskNeedAmount = _myTask->GetRandomTaskAmount();
    if (engine::TextLabel* label = taskAmountTxt.Get()) label->SetText("0/" + std::to_string(_taskNeedAmount));

    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) {
        // The free slots are the need itself: a need of 3 offers room for 3, so the count can land
        // exactly on the number CheckTask compares with. Subscribing comes after, so this call
        // cannot set off CarriedAmountChanged.
        carrier->SetFreeCarryingSlots(_taskNeedAmount);
        carrier->AmountOfCarryingItemsValueChanged.Add(this, &Customer::CarriedAmountChanged);
        _subscribed = true;
    } else {
        engine::Log::Get().Warning(gameObject()->Path() + ": Customer has no myItemCarrier; it can never be served");
    }

    // Asked last, when the task, the slots and the subscription are in place, so a shelf that
    // serves at once finds an item type and free room.
    if (Managers::CustomerGroceryFinder* finder = Managers::CustomerGroceryFinder::Instance())
        finder->AssignToRndGroceryPlaceForMeOrKeepMeInTheWaiting(this);
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": Customer finds no CustomerGroceryFinder in the scene");
}

// The argument is ignored; both calls read the carried count from the carrier.
void Customer::CarriedAmountChanged(int) {
    CheckTask();
    UpdateTaskText();
}

void Customer::UpdateTaskText() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    engine::TextLabel* label = taskAmountTxt.Get();
    if (!carrier || !label) return;
    label->SetText(std::to_string(carrier->AmountOfCarryingItems()) + "/" + std::to_string(_taskNeedAmount));
}

void Customer::CheckTask() {
    // Completing twice would queue the customer at a second register.
    if (_isTaskCompleted) return;
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    if (!carrier || carrier->AmountOfCarryingItems() != _taskNeedAmount) return;
    // Set before the calls below, so a listener that changes the carried count again is stopped by
    // the guard above.
    _isTaskCompleted = true;
    Managers::RegistersManager* registers = Managers::RegistersManager::Instance();
    if (registers)
        registers->PointMeToRegisterOrKeepMeWaiting(this);
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": Customer finds no RegistersManager in the scene");
    if (engine::UIImage* image = taskImage.Get(); image && registers) image->SetSprite(registers->registerSprite);
    if (const engine::TextLabel* label = taskAmountTxt.Get()) label->gameObject()->SetActive(false);
    CallSound::PlayAt(&CallSound::customerHappy, transform().position());
    OnTaskCompleted.Invoke();
}

void Customer::ExitTheStore() {
    // Leaving happens once; a repeated call must not announce it again.
    if (!_isTaskCompleted || _shouldBeDestroyed) return;
    _shouldBeDestroyed = true;
    CustomerWalk* walk = myWalkScript.Get();
    // The facing target belongs to the last stop, so it is cleared before the walk to the exit is
    // ordered.
    if (walk) walk->SetTargetToRotateTowardsEnd(nullptr);
    if (const Managers::CustomerExit* exit = Managers::CustomerExit::Instance()) {
        if (walk) walk->GoToPos(exit->GetExitPos());
    } else {
        engine::Log::Get().Warning(gameObject()->Path() + ": Customer finds no CustomerExit in the scene");
    }
    ActivateTaskUi(false);
    OnExitTheStore.Invoke();
}

void Customer::GoToDestination(glm::vec3 pos) {
    if (CustomerWalk* walk = myWalkScript.Get()) walk->GoToPos(pos);
}

void Customer::WanderAround(bool shouldWanderAround) {
    if (CustomerWalk* walk = myWalkScript.Get()) walk->SetShouldWanderAround(shouldWanderAround);
}

void Customer::SetTargetToRotateTo(engine::Transform* target) {
    if (CustomerWalk* walk = myWalkScript.Get()) walk->SetTargetToRotateTowardsEnd(target);
}

void Customer::ActivateTaskUi(bool active) {
    if (engine::GameObject* canvas = taskCanvas.Get()) canvas->SetActive(active);
}

// A need of 4 at a worth of 5 gives 20. The product is formed in 64 bits and clamped, so a very
// large one ends at the int limit instead of wrapping. Without a task the amount is 0.
int Customer::AmountOfMoneyToGive() const {
    const long long money = static_cast<long long>(_taskNeedAmount) * (_myTask ? _myTask->GetTaskWorth() : 0);
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(money, lo, hi));
}

// ---- taker role ---------------------------------------------------------------------------

Gameplay::ItemType* Customer::GetMyItemType() const { return _myTask ? _myTask->itemType : nullptr; }

// Without a carrier the customer reports no room.
int Customer::GetAmountOfFreeCarryingSlots() {
    const Gameplay::ItemCarrier* carrier = myItemCarrier.Get();
    return carrier ? carrier->FreeCarryingSlots() : 0;
}

void Customer::IncreaseAmountOfCarriedItems(int amount) {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->IncreaseAmountOfCarryingItems(amount);
}

// The callback is empty because the task follows the carried count and not this call.
void Customer::AddItemToCarry(Gameplay::Item* item) {
    if (Gameplay::ItemCarrier* carrier = myItemCarrier.Get()) carrier->AddItemToCarry(item, [] {});
}

engine::Transform* Customer::GetMyTransform() { return &transform(); }

void Customer::PlayForItemTake() {
    engine::Log::Get().Warning(gameObject()->Path() + ": Customer cannot take from a produce bed");
}

}  // namespace farm::_01_Scripts::Characters
