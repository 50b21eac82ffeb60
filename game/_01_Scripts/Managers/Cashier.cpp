/*
 * Makes one delayed request for a register and then leaves the steering to others. Setup hands
 * this worker to RegistersManager, and the two public methods pass a destination and a facing
 * target on to the walk script. Without that script both do nothing.
 */
#include "_01_Scripts/Managers/Cashier.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

#include "_01_Scripts/Characters/CustomerWalk.h"
#include "_01_Scripts/Managers/RegistersManager.h"

namespace farm::_01_Scripts::Managers {

namespace {
constexpr double kSetupDelay = 1.0;  // seconds; lets the registers of the same unlock announce first
}  // namespace

void Cashier::Start() {
    if (!myWalkScript)
        engine::Log::Get().Warning(gameObject()->Path() + ": Cashier has no myWalkScript; it cannot walk");
    world().DelayedCall(
        kSetupDelay, [this] { Setup(); }, this);
}

// Runs once per Start and doesn't retry: if no manager is found at that moment, the worker gets no
// register from here.
void Cashier::Setup() {
    if (RegistersManager* manager = RegistersManager::Instance())
        manager->AssignMeToRegisterToWorkIt(this);
    else
        engine::Log::Get().Warning(gameObject()->Path() + ": Cashier finds no RegistersManager in the scene");
}

void Cashier::GoToDestination(glm::vec3 pos) {
    if (Characters::CustomerWalk* walk = myWalkScript.Get()) walk->GoToPos(pos);
}

void Cashier::SetTargetToRotateTo(engine::Transform* target) {
    if (Characters::CustomerWalk* walk = myWalkScript.Get()) walk->SetTargetToRotateTowardsEnd(target);
}

}  // namespace farm::_01_Scripts::Managers
