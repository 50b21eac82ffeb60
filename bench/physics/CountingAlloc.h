// Counts heap allocations of the benchmark program, C++ and Bullet alike.
#pragma once

#include <cstdint>

namespace bench {

// Routes Bullet's allocations through the counter; call before any Bullet object exists.
void CountBulletAllocations();
// Allocations so far (operator new plus Bullet's allocator).
uint64_t Allocations();

}  // namespace bench
