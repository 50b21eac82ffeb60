// Counts the heap allocations of the benchmark program on the calling thread: malloc and its
// kin are replaced for the whole program, so C++ new, Bullet, Recast and SQLite all count.
// Set FARM_BENCH_ALLOC_SITES=1 to have the places that allocate inside Counting scopes
// printed at exit (module and offset, for addr2line).
#pragma once

#include <cstdint>

namespace benchalloc {

/// Allocations made so far on this thread.
uint64_t ThisThread();

/// While alive, this thread's allocations are the ones whose call sites are kept (when the
/// environment asks for them).
class Counting {
public:
    Counting();
    ~Counting();
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

}  // namespace benchalloc
