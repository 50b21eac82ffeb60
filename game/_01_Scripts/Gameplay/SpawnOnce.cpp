#include "_01_Scripts/Gameplay/SpawnOnce.h"

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace farm {

void SpawnOnce::OnEnable() {
    if (!whatToSpawn) {
        engine::Log::Get().Warning("Nothing to spawn on " + gameObject()->Path() + "!");
        return;
    }
    // Built quietly first so the instance wakes already in place, turned as its template is.
    engine::World& w = world();
    engine::GameObject* spawned = whatToSpawn->Build(w, nullptr);
    if (!spawned) return;
    spawned->transform().SetPosition(transform().position() + spawnOffset);
    w.Wake(spawned);
}

}  // namespace farm
