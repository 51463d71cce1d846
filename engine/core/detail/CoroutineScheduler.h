// The scene's coroutine runner: owns every started coroutine frame and resumes them at the frame
// phases Coroutine.h lists. Internal to engine/core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Coroutine.h"

namespace engine {

class Component;
class Time;

namespace detail {

class CoroutineScheduler {
public:
    CoroutineScheduler() = default;
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;
    ~CoroutineScheduler();

    // Runs the coroutine up to its first wait. Answers its id, or 0 when it already finished.
    CoroutineId Start(Component* owner, Coroutine routine, const Time& time);
    void Stop(CoroutineId id);
    void StopAll(const Component* owner);
    void Clear();

    // Phase 4: next-frame, seconds, until and operation waits.
    void ResumeFrame(const Time& time);
    // Phase 7: end-of-frame waits.
    void ResumeEndOfFrame(const Time& time);

    std::size_t Count() const;
    std::size_t CountFor(const Component* owner) const;

private:
    struct Entry {
        CoroutineId id = 0;
        const Component* owner = nullptr;
        // The started coroutine and the nested ones it awaits, innermost last.
        std::vector<Coroutine::Handle> stack;
        std::uint64_t suspendFrame = 0;
        bool suspendedInEndOfFrame = false;
        double due = 0.0;
        bool dead = false;
        bool running = false;
    };

    // Resumes the innermost coroutine until it waits for something that is not ready. Answers
    // false when the whole entry finished.
    bool run(Entry& entry, const Time& time);
    void resumeWhere(const Time& time, bool endOfFrame);
    bool isReady(const Entry& entry, const Time& time, bool endOfFrame) const;
    void destroyEntry(Entry& entry);
    void compact();

    std::vector<std::unique_ptr<Entry>> _entries;
    CoroutineId _nextId = 1;
    int _depth = 0;
    bool _bInEndOfFrame = false;
};

}  // namespace detail
}  // namespace engine
