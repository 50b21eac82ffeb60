// The replaced allocator hands every call on to glibc's own (its __libc_ entry points), so
// memory from any of them may be freed through any other.
#include "CountingAlloc.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

// Only grows: frees do not lower it, and a call that fails still counts.
thread_local uint64_t tAllocations = 0;
thread_local int tCounting = 0;
thread_local bool tInSite = false;  // backtrace itself may allocate the first time

// Call sites kept in a fixed table: recording one must not allocate.
constexpr int kDepth = 12;
constexpr int kSites = 256;
struct Site {
    void* frames[kDepth];
    int depth;
    uint64_t count;
};
Site gSites[kSites];
int gSiteCount = 0;
// Then 0 or 1, so the environment is read once. Unset, empty and "0" all mean no.
int gWantSites = -1;  // unknown until first asked

bool WantSites() {
    if (gWantSites < 0) {
        const char* v = std::getenv("FARM_BENCH_ALLOC_SITES");
        gWantSites = v && *v && std::strcmp(v, "0") != 0;
    }
    return gWantSites == 1;
}

void PrintSites() {
    for (int i = 0; i < gSiteCount; ++i) {
        std::fprintf(stderr, "allocation site, %llu times:\n", static_cast<unsigned long long>(gSites[i].count));
        // Skips the two innermost frames, which are Note and the replaced allocator function when
        // neither is inlined.
        for (int d = 2; d < gSites[i].depth; ++d) {
            Dl_info info{};
            void* pc = gSites[i].frames[d];
            // A frame holds a return address, just past its call. Taking 1 off the offset lands
            // inside the call, so 0x1235 prints as 0x1234 and addr2line finds the calling line.
            if (dladdr(pc, &info) && info.dli_fname)
                std::fprintf(stderr, "  %s +0x%zx\n", info.dli_fname,
                             static_cast<size_t>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase)) - 1);
        }
    }
}

// Counts every allocation, but looks for the call site only inside a Counting scope. tInSite stops
// the recursion when recording a site itself allocates: that allocation is counted, with no site
// kept.
void Note() {
    ++tAllocations;
    if (tCounting == 0 || tInSite || !WantSites()) return;
    tInSite = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    int i = 0;
    for (; i < gSiteCount; ++i)
        if (gSites[i].depth == depth &&
            std::memcmp(gSites[i].frames, frames, sizeof(void*) * static_cast<size_t>(depth)) == 0)
            break;
    // Once the table holds kSites entries, new sites are dropped while known ones go on counting.
    // The first site also registers the printing at exit.
    if (i == gSiteCount && gSiteCount < kSites) {
        if (gSiteCount == 0) std::atexit(PrintSites);
        std::memcpy(gSites[i].frames, frames, sizeof frames);
        gSites[i].depth = depth;
        gSites[i].count = 0;
        ++gSiteCount;
    }
    if (i < gSiteCount) ++gSites[i].count;
    tInSite = false;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    Note();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    Note();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    Note();
    return __libc_realloc(p, size);
}

void free(void* p) { __libc_free(p); }

void* memalign(size_t alignment, size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    // A bad alignment is refused before Note, so it is not counted. Errors are returned, and *out
    // is written only on success.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Note();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace benchalloc {

// The difference between two readings on one thread is the number of allocations made between
// them.
uint64_t ThisThread() { return tAllocations; }

// A depth rather than a flag, so scopes can nest. It is per thread: a scope must end on the thread
// that began it.
Counting::Counting() { ++tCounting; }
Counting::~Counting() { --tCounting; }

}  // namespace benchalloc
