/*
 * Registers the physics and navigation component types once; later calls return at the static
 * flag.
 */
#include "engine/core/EngineTypes.h"

#include "engine/core/nav/NavAgent.h"
#include "engine/core/physics/Collider.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterPhysicsTypes();
    RegisterNavTypes();
}

}  // namespace engine
