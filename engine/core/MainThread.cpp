#include "engine/core/MainThread.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {

// Default-constructed (no thread) until the first engine is made.
std::atomic<std::thread::id> gMainThread{};

}  // namespace

bool IsMainThread() {
    const std::thread::id main = gMainThread.load(std::memory_order_acquire);
    return main == std::thread::id() || main == std::this_thread::get_id();
}

namespace detail {

void SetMainThreadToCurrent() {
    gMainThread.store(std::this_thread::get_id(), std::memory_order_release);
}

}  // namespace detail
}  // namespace engine
