// Cashier: the hired cashier worker. A second after it first becomes active it asks the
// registers manager for a register, walks to its cashier spot and faces the counter; while
// it stands there the register keeps serving.
#pragma once

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

#include "_01_Scripts/Interfaces/ICashier.h"

namespace farm {
void RegisterManagersTypes();
}
namespace farm::_01_Scripts::Characters {
class CustomerWalk;
}

namespace farm::_01_Scripts::Managers {

/// A worker that mans one register for good.
class Cashier : public engine::Component, public Interfaces::ICashier {
public:
    engine::Ref<Characters::CustomerWalk> myWalkScript;

    /// Walks to a world position.
    void GoToDestination(glm::vec3 pos);
    /// Faced once, after the next arrival.
    void SetTargetToRotateTo(engine::Transform* target);

    void Start() override;

private:
    friend void farm::RegisterManagersTypes();

    void Setup();
};

}  // namespace farm::_01_Scripts::Managers
