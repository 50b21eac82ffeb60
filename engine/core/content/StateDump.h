// The object part of the state dump, written from the type registry: one entry per scene
// object with its path, active flags, world position and every listed field of its
// registered components.
#pragma once

#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"

namespace engine {

/// {"path", "active", "activeInHierarchy", "position", "components": {Type: {field: value}}}
/// for every object, in hierarchy order.
Json DumpObjects(const World& world);
/// The listed fields of one component or asset (registered type), or null.
Json DumpFields(Object& object);

}  // namespace engine
