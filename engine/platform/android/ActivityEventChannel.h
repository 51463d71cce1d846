// ActivityEventChannel: hands the activity's events from its thread (Java's UI thread) to the
// engine's thread, in order.
//
// Some events must be finished on the engine's side before the activity's callback returns: once
// onNativeWindowDestroyed (or onInputQueueDestroyed, onDestroy) returns, the window or queue is
// gone, and an engine still drawing into it would crash. PostAndWait blocks the activity's
// thread until the engine has handled the event (Drain) — or until the engine's side is closed,
// so that an engine thread that ended (or never started) cannot hang the activity.
//
// Threads: Post/PostAndWait on the activity's thread; Drain, WaitForEvent and Close on the
// engine's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/platform/android/ActivityEvent.h"

namespace engine::android {

class ActivityEventChannel {
public:
    void Post(const ActivityEvent& event);
    // Returns once the engine handled the event (true) or the channel was closed (false).
    bool PostAndWait(const ActivityEvent& event);

    // Hands every queued event to `handle`, oldest first, then releases their waiters. Returns
    // how many there were.
    int Drain(const std::function<void(const ActivityEvent&)>& handle);
    // Sleeps until an event is queued or `timeout` passed; true when one is queued.
    bool WaitForEvent(std::chrono::milliseconds timeout);
    // The engine's side is gone: waiters return at once, later events are dropped.
    void Close();
    bool IsClosed() const;

private:
    struct Queued {
        ActivityEvent event;
        std::uint64_t ticket;
    };

    mutable std::mutex _mutex;
    std::condition_variable _queuedChanged;   // engine side waits for events
    std::condition_variable _handledChanged;  // activity side waits for its event
    std::deque<Queued> _queue;
    std::uint64_t _nextTicket = 1;
    std::uint64_t _handledUpTo = 0;  // every ticket up to this one was handled
    bool _closed = false;
};

}  // namespace engine::android
