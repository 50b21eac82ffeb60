// SceneInstance: the lookup behind every scene-wide Instance() of the game's managers.
#pragma once

#include "engine/core/World.h"

namespace farm::_01_Scripts {

/// The cached component of type T, looked up in the current world when the cache is empty
/// (never set, or its object destroyed); null while the scene has none.
template <class T>
T* SceneInstance(engine::Ref<T>& cache) {
    if (!cache) {
        if (engine::World* world = engine::World::Current()) cache = world->FindObjectOfType<T>();
    }
    return cache.Get();
}

}  // namespace farm::_01_Scripts
