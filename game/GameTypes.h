// Registers every component, asset and record type of the game for content.
#pragma once

namespace farm {

/// Idempotent; call before loading content.
void RegisterGameTypes();

// One per folder of _01_Scripts, each in <Folder>/<Folder>Types.cpp.
void RegisterGameDataSystemScriptsTypes();
void RegisterGameplayTypes();
void RegisterCharactersTypes();
void RegisterInputTypes();
void RegisterManagersTypes();
void RegisterFieldsTypes();
void RegisterCollectablesTypes();
void RegisterDeckTypes();
void RegisterOnboardTypes();
void RegisterUiTypes();
void RegisterEffectsTypes();
/// The components directly in _01_Scripts (analytics bridge, haptics relay, frame rate).
void RegisterScriptsTypes();

}  // namespace farm
