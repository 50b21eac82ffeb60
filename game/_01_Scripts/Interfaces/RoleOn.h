// RoleOn: the role a station looks for on whatever entered its trigger.
#pragma once

#include "engine/core/GameObject.h"

namespace farm::_01_Scripts::Interfaces {

/// The Role component (or interface) on the object behind a trigger contact, or null.
template <class Role>
Role* RoleOn(engine::Transform* other) {
    auto* object = other ? dynamic_cast<engine::GameObject*>(other->Owner()) : nullptr;
    return object ? object->GetComponent<Role>() : nullptr;
}

}  // namespace farm::_01_Scripts::Interfaces
