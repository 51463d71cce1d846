// MainThreadQueue: how worker threads hand results to the main thread. Post() may be called from
// any thread; the frame loop runs the posted tasks at phase 1 of the next frame, in the order they
// were posted. A task posted while the queue is being drained runs on the following frame.
//
//     std::thread([op, queue = &engine.GetMainThreadQueue(), path] {
//         auto bytes = ReadFile(path);                   // on the worker
//         queue->Post([op, bytes]() mutable { op.Complete(std::move(bytes)); });
//     }).detach();
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void Post(Task task);
    std::size_t Pending() const;

    // Main thread: runs the tasks posted so far; answers how many ran.
    std::size_t Drain();

private:
    mutable std::mutex _mutex;
    std::vector<Task> _tasks;
};

}  // namespace engine
