// ColliderTriggerEvent: relays the contacts of one trigger volume to the station methods
// bound in the scene, so a station can own several triggers, one per purpose. Include it
// where a station registers its TriggerEntered / TriggerExited (transform argument).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/content/SceneEvent.h"

namespace farm::_01_Scripts::Gameplay {

/// Trigger relay: raises its events with the transform of the collider's object.
class ColliderTriggerEvent : public engine::Component {
public:
    engine::SceneEvent<engine::Transform*> triggerEntered;
    engine::SceneEvent<engine::Transform*> triggerExited;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace farm::_01_Scripts::Gameplay
