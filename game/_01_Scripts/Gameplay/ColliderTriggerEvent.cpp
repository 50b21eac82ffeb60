/*
 * Hands the transform of the other collider's object, not that of this trigger, to the handlers
 * bound for entering or leaving.
 */
#include "_01_Scripts/Gameplay/ColliderTriggerEvent.h"

#include "engine/core/physics/Collider.h"

namespace farm::_01_Scripts::Gameplay {

void ColliderTriggerEvent::OnTriggerEnter(engine::Collider& other) {
    triggerEntered.Invoke(&other.gameObject()->transform());
}

void ColliderTriggerEvent::OnTriggerExit(engine::Collider& other) {
    triggerExited.Invoke(&other.gameObject()->transform());
}

}  // namespace farm::_01_Scripts::Gameplay
