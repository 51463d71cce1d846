// Runs frames (WebRequest::Update and whatever else a test drives) until a condition holds. The
// frame cap only keeps a broken test from hanging; it is no timing assertion.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvella::testing {

inline bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                           int maxFrames = 20000) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace orvella::testing
