// Registers the engine's own component types (colliders, navigation) for content.
#pragma once

namespace engine {

/// Idempotent; the program and content tests call it before loading content.
void RegisterEngineTypes();

}  // namespace engine
