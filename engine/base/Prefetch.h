// Asking for memory ahead of a walk that will read it. Objects lie all over the heap, and
// after the wait between frames few are in any cache: a walk that reads them one after
// another waits for each in turn, while asking for all of them first lets the misses overlap.
#pragma once

#include <cstddef>

namespace engine {

/// Starts fetching the cache lines of [p, p + bytes); never faults, whatever p is.
inline void Prefetch(const void* p, size_t bytes = 1) {
    const auto* c = static_cast<const char*>(p);
    for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(c + i);
    if (bytes > 1) __builtin_prefetch(c + bytes - 1);
}

}  // namespace engine
