/*
 * Sends customers and cashiers to registers by scanning one list from the front, so earlier
 * registers are preferred. A customer that finds no room joins the waiting list, and the first to
 * do so starts a check that schedules itself again until the list is empty. The
 * _checkingForRegisters flag keeps that to one running chain.
 */
#include "_01_Scripts/Managers/RegistersManager.h"

#include <algorithm>

#include "engine/core/World.h"

#include "_01_Scripts/Characters/Customer.h"
#include "_01_Scripts/Gameplay/Register.h"
#include "_01_Scripts/Managers/Cashier.h"
#include "_01_Scripts/SceneInstance.h"

namespace farm::_01_Scripts::Managers {

namespace {
constexpr double kCheckInterval = 1.0;  // seconds between placements from the waiting list
}  // namespace

engine::Ref<RegistersManager> RegistersManager::_instance;

RegistersManager* RegistersManager::Instance() { return SceneInstance(_instance); }

void RegistersManager::AddNewRegister(engine::GameObject* placingZoneObj) {
    Gameplay::Register* reg = placingZoneObj ? placingZoneObj->GetComponent<Gameplay::Register>() : nullptr;
    if (reg) registers.emplace_back(reg);
}

void RegistersManager::PointMeToRegisterOrKeepMeWaiting(Characters::Customer* customer) {
    if (!customer) return;
    for (const auto& entry : registers) {
        Gameplay::Register* reg = entry.Get();
        if (!reg || !reg->HasEmptyQueueSpot()) continue;
        reg->AddCustomerInQueueAndMoveToLastSpot(customer);
        customer->SetTargetToRotateTo(reg->GetCustomerTriggerSpot());
        return;
    }
    customersWaitingForRegister.emplace_back(customer);
    if (!_checkingForRegisters) {
        // Set before the call, because the check runs at once and clears the flag itself when
        // nobody is left waiting.
        _checkingForRegisters = true;
        StartCheckingForFreeRegisters();
    }
}

void RegistersManager::StartCheckingForFreeRegisters() {
    // A customer destroyed while waiting can never be placed.
    std::erase_if(customersWaitingForRegister, [](const engine::Ref<Characters::Customer>& c) { return !c; });
    if (customersWaitingForRegister.empty()) {
        _checkingForRegisters = false;
        return;
    }
    for (const auto& entry : registers) {
        Gameplay::Register* reg = entry.Get();
        if (!reg || !reg->HasEmptyQueueSpot()) continue;
        // This reference is live, since destroyed customers were erased at the top of this same
        // call.
        Characters::Customer* oldest = customersWaitingForRegister.front().Get();
        customersWaitingForRegister.erase(customersWaitingForRegister.begin());
        reg->AddCustomerInQueueAndMoveToLastSpot(oldest);
        // One placement per check, even with more room. Three waiting customers take three checks,
        // and a fourth finds the list empty and ends the chain.
        break;
    }
    world().DelayedCall(
        kCheckInterval, [this] { StartCheckingForFreeRegisters(); }, this);
}

void RegistersManager::AssignMeToRegisterToWorkIt(Cashier* cashier) {
    if (!cashier) return;
    for (const auto& entry : registers) {
        Gameplay::Register* reg = entry.Get();
        if (!reg || reg->IsBeingWorkedByCashier()) continue;
        // Claimed before the cashier sets off, so the next cashier to ask skips this register
        // while the first is still walking.
        reg->SetIsBeingWorkedByCashier(true);
        if (engine::Transform* spot = reg->GetCashierTriggerSpot()) {
            cashier->GoToDestination(spot->position());
            cashier->SetTargetToRotateTo(spot);
        }
        return;
    }
}

}  // namespace farm::_01_Scripts::Managers
