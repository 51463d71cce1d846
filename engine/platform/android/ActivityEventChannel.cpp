/*
 * Passes activity events between two threads through one locked queue, with a numbered ticket on
 * each event. Posting wakes the engine's side through _queuedChanged. Drain empties the queue,
 * runs the handler and then publishes the last ticket it handled, which wakes blocked posters
 * through _handledChanged. Closing wakes both sides.
 */
#include "engine/platform/android/ActivityEventChannel.h"

#include <utility>
#include <vector>

namespace engine::android {

std::string_view ActivityEventName(ActivityEventKind kind) {
    switch (kind) {
        case ActivityEventKind::Start:
            return "start";
        case ActivityEventKind::Resume:
            return "resume";
        case ActivityEventKind::Pause:
            return "pause";
        case ActivityEventKind::Stop:
            return "stop";
        case ActivityEventKind::WindowCreated:
            return "window created";
        case ActivityEventKind::WindowResized:
            return "window resized";
        case ActivityEventKind::WindowDestroyed:
            return "window destroyed";
        case ActivityEventKind::FocusGained:
            return "focus gained";
        case ActivityEventKind::FocusLost:
            return "focus lost";
        case ActivityEventKind::InputQueueCreated:
            return "input queue created";
        case ActivityEventKind::InputQueueDestroyed:
            return "input queue destroyed";
        case ActivityEventKind::LowMemory:
            return "low memory";
        case ActivityEventKind::Destroy:
            return "destroy";
    }
    return "?";
}

void ActivityEventChannel::Post(const ActivityEvent& event) {
    {
        std::lock_guard lock(_mutex);
        if (_closed) return;
        // Ticket and push share one lock, so queue order is ticket order and a single number can
        // say how far handling has got.
        _queue.push_back({event, _nextTicket++});
    }
    _queuedChanged.notify_all();
}

bool ActivityEventChannel::PostAndWait(const ActivityEvent& event) {
    std::unique_lock lock(_mutex);
    if (_closed) return false;
    const std::uint64_t ticket = _nextTicket++;
    _queue.push_back({event, ticket});
    _queuedChanged.notify_all();
    _handledChanged.wait(lock, [&] { return _closed || _handledUpTo >= ticket; });
    // A close ends the wait too, so the ticket decides: true only if the batch that held it had
    // finished.
    return _handledUpTo >= ticket;
}

int ActivityEventChannel::Drain(const std::function<void(const ActivityEvent&)>& handle) {
    std::deque<Queued> taken;
    {
        std::lock_guard lock(_mutex);
        taken.swap(_queue);
    }
    // Handled outside the lock: a handler may post (or the activity may queue more meanwhile).
    for (const Queued& q : taken) {
        handle(q.event);
    }
    if (!taken.empty()) {
        {
            std::lock_guard lock(_mutex);
            // Published once for the whole batch: with tickets 4 and 5 taken together, the poster
            // of 4 stays blocked until 5 is handled as well.
            _handledUpTo = taken.back().ticket;
        }
        _handledChanged.notify_all();
    }
    return static_cast<int>(taken.size());
}

bool ActivityEventChannel::WaitForEvent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    // The second test turns a wake-up caused by Close into false, as the queue is then empty.
    return _queuedChanged.wait_for(lock, timeout, [&] { return _closed || !_queue.empty(); }) &&
           !_queue.empty();
}

void ActivityEventChannel::Close() {
    {
        std::lock_guard lock(_mutex);
        _closed = true;
        _queue.clear();
    }
    _handledChanged.notify_all();
    _queuedChanged.notify_all();
}

bool ActivityEventChannel::IsClosed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

}  // namespace engine::android
