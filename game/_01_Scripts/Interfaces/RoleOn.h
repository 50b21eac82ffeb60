// RoleOn: the role a station looks for on whatever entered its trigger.
#pragma once

#include "engine/core/GameObject.h"

namespace farm::_01_Scripts::Interfaces {

/// The object a transform belongs to, or null (no transform, or not an object's).
inline engine::GameObject* ObjectOf(const engine::Transform* t) {
    return t ? dynamic_cast<engine::GameObject*>(t->Owner()) : nullptr;
}

/// The Role component (or interface) on the object behind a trigger contact, or null.
template <class Role>
Role* RoleOn(engine::Transform* other) {
    engine::GameObject* object = ObjectOf(other);
    return object ? object->GetComponent<Role>() : nullptr;
}

}  // namespace farm::_01_Scripts::Interfaces
