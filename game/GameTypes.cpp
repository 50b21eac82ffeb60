/*
 * Registers the engine's types and then the game's on the first call in a process; later calls
 * return at once.
 */
#include "GameTypes.h"

#include "engine/core/EngineTypes.h"

namespace engine {
void RegisterServiceTypes();
}

namespace farm {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call would return instead of registering twice.
    done = true;
    engine::RegisterEngineTypes();
    engine::RegisterServiceTypes();
    RegisterGameDataSystemScriptsTypes();
    RegisterGameplayTypes();
    RegisterCharactersTypes();
    RegisterInputTypes();
    RegisterManagersTypes();
    RegisterFieldsTypes();
    RegisterCollectablesTypes();
    RegisterDeckTypes();
    RegisterOnboardTypes();
    RegisterUiTypes();
    RegisterEffectsTypes();
    RegisterScriptsTypes();
}

}  // namespace farm
