// The state dump: one JSON object with the clocks, every value asset, every scene object
// with its listed fields, the analytics reports, haptic counts, the log and the run's
// counters. Written at the end of a run (--state-out) and by scripts (dumpState).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/World.h"
#include "engine/core/content/TypeRegistry.h"

namespace app {

engine::Json BuildStateDump(const engine::World& world, uint64_t seed);
/// Writes the dump; false when the file cannot be written.
bool WriteStateDump(const engine::World& world, uint64_t seed, const std::string& path);

}  // namespace app
