// CustomerExit: the trigger volume at the store's exit. A customer that has paid and walks in
// is counted out of the store and removed, with what it carries.
#pragma once

#include <glm/glm.hpp>

#include "engine/base/Object.h"
#include "engine/core/Component.h"

namespace farm::_01_Scripts::GameDataSystemScripts {
class IntValue;
}

namespace farm::_01_Scripts::Managers {

/// The store exit. One per scene.
class CustomerExit : public engine::Component {
public:
    /// Customers in the store now (shared with the spawner).
    GameDataSystemScripts::IntValue* customerAmountInStore = nullptr;

    /// The scene's exit (found again when the cached one is gone).
    static CustomerExit* Instance();

    /// Where leaving customers walk to (world position).
    glm::vec3 GetExitPos() const;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    static inline engine::Ref<CustomerExit> _instance;
};

}  // namespace farm::_01_Scripts::Managers
