// RegistersManager: the store's checkout manager. It knows the registers in the order they
// announced themselves, sends each customer done shopping to the first register with room
// (or keeps it waiting and re-checks once a second), and gives each cashier worker the
// first register nobody works yet.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}
namespace farm {
void RegisterManagersTypes();
}
namespace farm::_01_Scripts::Characters {
class Customer;
}
namespace farm::_01_Scripts::Gameplay {
class Register;
}

namespace farm::_01_Scripts::Managers {

class Cashier;

/// Assigns customers and cashier workers to registers. One per scene.
class RegistersManager : public engine::Component {
public:
    /// Icon customers show in their bubble once their task is done.
    std::string registerSprite;
    /// Registers in announcement order.
    std::vector<engine::Ref<Gameplay::Register>> registers;
    /// Customers done shopping that found every register queue full, oldest first.
    std::vector<engine::Ref<Characters::Customer>> customersWaitingForRegister;

    /// The scene's manager (found again when the cached one is gone).
    static RegistersManager* Instance();

    /// Relayed from the registers' announcement; takes the Register on the object.
    void AddNewRegister(engine::GameObject* placingZoneObj);
    /// Queues a customer done shopping at the first register with room, or keeps it waiting.
    void PointMeToRegisterOrKeepMeWaiting(Characters::Customer* customer);
    /// Sends a cashier worker to the first register nobody works yet.
    void AssignMeToRegisterToWorkIt(Cashier* cashier);

    bool CheckingForRegisters() const { return _checkingForRegisters; }

private:
    friend void farm::RegisterManagersTypes();

    /// Places at most one waiting customer, then looks again a second later while any wait.
    void StartCheckingForFreeRegisters();

    bool _checkingForRegisters = false;

    static engine::Ref<RegistersManager> _instance;
};

}  // namespace farm::_01_Scripts::Managers
