/*
 * Collects tasks under a mutex and runs them as one batch on the main thread.
 */
#include "engine/core/MainThreadQueue.h"

#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/MainThread.h"

namespace engine {

void MainThreadQueue::Post(Task task) {
    // Calling an empty std::function throws, so Drain() must never meet one.
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _tasks.size();
}

std::size_t MainThreadQueue::Drain() {
    ORVELLA_ASSERT(IsMainThread(), "MainThreadQueue::Drain() off the main thread", return 0);
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Taking the whole batch leaves _tasks empty, so later posts never touch the vector being
        // iterated.
        tasks.swap(_tasks);
    }
    // Run outside the lock: a task may post more (those run next frame).
    for (auto& task : tasks) {
        task();
    }
    return tasks.size();
}

}  // namespace engine
