// Replaces the global operator new with a counting one. Kept in its own file so the
// compiler never sees new and delete inlined together.
#include "CountingAlloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {

std::atomic<uint64_t> gNews{0};
std::atomic<uint64_t> gBulletAllocs{0};

void* CountingBulletAlloc(size_t size) {
    gBulletAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountingBulletFree(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

void CountBulletAllocations() { btAlignedAllocSetCustom(CountingBulletAlloc, CountingBulletFree); }

uint64_t Allocations() { return gNews.load(std::memory_order_relaxed) + gBulletAllocs.load(std::memory_order_relaxed); }

}  // namespace bench
