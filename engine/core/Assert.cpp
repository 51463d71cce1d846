#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Debug builds and the sanitizer and fuzz builds (ORVELLA_ASSERT_FATAL) stop at the fault;
// product builds recover.
#if defined(NDEBUG) && !defined(ORVELLA_ASSERT_FATAL)
constexpr AssertMode BUILD_MODE = AssertMode::LogAndRecover;
#else
constexpr AssertMode BUILD_MODE = AssertMode::Abort;
#endif

std::atomic<AssertMode> gMode{BUILD_MODE};
std::atomic<std::uint64_t> gFailures{0};

}  // namespace

AssertMode GetAssertMode() { return gMode.load(std::memory_order_relaxed); }

AssertMode SetAssertMode(AssertMode mode) {
    return gMode.exchange(mode, std::memory_order_relaxed);
}

std::uint64_t AssertFailureCount() { return gFailures.load(std::memory_order_relaxed); }

namespace detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line,
                  bool firstAtSite) {
    gFailures.fetch_add(1, std::memory_order_relaxed);
    if (GetAssertMode() == AssertMode::Abort) {
        // Straight to stderr as well: the log's console may be switched off in a test, and the
        // message is what the developer needs to read.
        std::fprintf(stderr, "ASSERT: %s (%s) at %s:%d\n", message, condition, file, line);
        std::fflush(stderr);
        Log::Error("ASSERT: {} ({}) at {}:{}", message, condition, file, line);
        Log::Logger().flush();
        std::abort();
    }
    if (firstAtSite) {
        Log::Error("ASSERT: {} ({}) at {}:{}; recovered, later failures here are not logged",
                   message, condition, file, line);
    }
}

}  // namespace detail
}  // namespace engine
