// ORVELLA_ASSERT(condition, message, recovery): a contract the calling code must keep — a Ref
// tested before use, an operation completed once, a main-thread call made on the main thread.
// A broken one is a programmer error, never outside input (outside input is validated and
// answered, not asserted).
//
//     ORVELLA_ASSERT(!_done, "operation completed twice", return);
//     ORVELLA_ASSERT(IsMainThread(), "Frame() off the main thread", return);
//     ORVELLA_ASSERT(target != nullptr, "tween without a target");   // carries on
//
// The condition is evaluated in every build. When it is false:
// - in debug, sanitizer and fuzz builds (AssertMode::Abort) the message, the condition and the
//   file and line go to stderr and the log, then the process aborts, so tests and fuzzers stop
//   at the fault;
// - in product builds (AssertMode::LogAndRecover) the first failure at that place is logged
//   and every failure runs the call site's recovery (the third argument: return, continue, a
//   fallback value …), so a child's session goes on.
//
// Tests that check a recovery switch to LogAndRecover with ScopedAssertMode and count failures
// with AssertFailureCount().
//
// Threads: any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

enum class AssertMode { Abort, LogAndRecover };

// The build's mode unless a test switched it.
AssertMode GetAssertMode();
// Returns the previous mode.
AssertMode SetAssertMode(AssertMode mode);
// Failed assertions in this process so far (logged or not).
std::uint64_t AssertFailureCount();

// Sets the mode for a scope (tests of the recovery path).
class ScopedAssertMode {
public:
    explicit ScopedAssertMode(AssertMode mode) : _previous(SetAssertMode(mode)) {}
    ~ScopedAssertMode() { SetAssertMode(_previous); }
    ScopedAssertMode(const ScopedAssertMode&) = delete;
    ScopedAssertMode& operator=(const ScopedAssertMode&) = delete;

private:
    AssertMode _previous;
};

namespace detail {
// Reports one failure; aborts in AssertMode::Abort. `firstAtSite` is false once the same
// assertion failed before (product builds log a place once).
void AssertFailed(const char* condition, const char* message, const char* file, int line,
                  bool firstAtSite);
}  // namespace detail

}  // namespace engine

// An if/else rather than do/while, so that the recovery may be `continue` or `break`.
#define ORVELLA_ASSERT(condition, message, ...)                                  \
    if (condition) [[likely]] {                                                  \
    } else {                                                                     \
        static std::atomic<bool> orvellaAssertFailedHere{false};                 \
        ::engine::detail::AssertFailed(                                          \
            #condition, message, __FILE__, __LINE__,                             \
            !orvellaAssertFailedHere.exchange(true, std::memory_order_relaxed)); \
        __VA_ARGS__;                                                             \
    }
