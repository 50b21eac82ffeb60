// Under LeakSanitizer the leak check normally runs at exit, while the GL driver's and SDL's
// threads are being torn down; its thread-stopping tracer has crashed there on some machines
// (all tests passed, the program still aborted). Checking once after the last test, while
// those threads are idle, finds the same leaks (statics are still alive and reachable) and
// leaves nothing for the exit-time check, which is then skipped.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define FARM_LEAK_CHECK 1
#endif
#endif
#if !defined(FARM_LEAK_CHECK) && defined(__SANITIZE_ADDRESS__)
#define FARM_LEAK_CHECK 1
#endif

#if defined(FARM_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>

namespace {

struct LeakCheckAfterTheLastTest : ::testing::Environment {
    void TearDown() override { __lsan_do_leak_check(); }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTheLastTest);

}  // namespace
#endif
