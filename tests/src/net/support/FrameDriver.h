// Runs frames (WebRequest::Update and whatever else a test drives) until a condition holds. The
// condition waits on other threads (the transfer, the test server), so the wait is bounded by the
// wall clock, not by a number of frames, which a busy machine uses up before the reply is there;
// the bound only keeps a broken test from hanging, it is no timing assertion.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvella::testing {

inline bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                           double wallSeconds = 30.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace orvella::testing
