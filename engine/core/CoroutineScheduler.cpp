/*
 * Drives started coroutines, one entry per Start() call, each holding a stack of nested handles
 * with the innermost at the back. Start() and the two per-frame passes resume entries through
 * run(), and isReady() tells the passes whose wait is over. A resumed body may call back into the
 * scheduler, so a running entry is only marked dead and run() destroys its frames after it
 * suspends. _depth counts the active Start() and resume calls; entries are erased only when it is
 * zero.
 */
#include "engine/core/detail/CoroutineScheduler.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine::detail {
namespace {

// Frame times are sums of doubles such as 1/60; a delay that is due within this much counts as
// due, so 0.05 s of 1/60 s frames is three frames and not four.
constexpr double DUE_SLACK = 1e-6;

}  // namespace

CoroutineScheduler::~CoroutineScheduler() { Clear(); }

CoroutineId CoroutineScheduler::Start(Component* owner, Coroutine routine, const Time& time) {
    Coroutine::Handle h = routine.Release();
    if (!h) {
        return 0;
    }
    auto entry = std::make_unique<Entry>();
    entry->id = _nextId++;
    entry->owner = owner;
    entry->stack.push_back(h);
    // Entries are held by pointer, so this reference survives the vector growing when the body
    // starts further coroutines, and the raised _depth keeps compact() from freeing the entry.
    Entry& ref = *entry;
    _entries.push_back(std::move(entry));
    ++_depth;
    const bool alive = run(ref, time);
    --_depth;
    // Read the id before compact(), which frees the entry if it has ended.
    const CoroutineId id = ref.id;
    if (!alive) {
        ref.dead = true;
    }
    if (_depth == 0) {
        compact();
    }
    return alive ? id : 0;
}

bool CoroutineScheduler::run(Entry& entry, const Time& time) {
    entry.running = true;
    bool finished = false;
    while (true) {
        Coroutine::Handle top = entry.stack.back();
        top.resume();
        if (top.done()) {
            top.destroy();
            entry.stack.pop_back();
            if (entry.stack.empty()) {
                finished = true;
                break;
            }
            // The child may have stopped its own entry while running; the parent must then not
            // resume, and its frame is destroyed below.
            if (entry.dead) {
                break;
            }
            continue;  // the parent goes on at once
        }
        WaitState& wait = top.promise().wait;
        if (wait.kind == WaitKind::Child) {
            // Rebuild the typed handle from the type-erased one. From here the stack owns the
            // child, so push it before the dead check, or destroyEntry() would miss its frame.
            entry.stack.push_back(Coroutine::Handle::from_address(wait.child.address()));
            wait.child = {};
            wait.kind = WaitKind::None;
            if (entry.dead) {
                break;
            }
            continue;  // the child runs at once
        }
        if (entry.dead) {
            break;
        }
        entry.suspendFrame = time.FrameCount();
        entry.suspendedInEndOfFrame = _bInEndOfFrame;
        if (wait.kind == WaitKind::Seconds) {
            // The delay counts from the suspension: Seconds(0.5) awaited at time 2.0 is due at
            // 2.5.
            entry.due = time.TimeSinceStartPrecise() + wait.duration;
        } else if (wait.kind == WaitKind::SecondsRealtime) {
            entry.due = time.RealtimeSinceStart() + wait.duration;
        }
        break;
    }
    // Clear this before destroyEntry(), which returns early for a running entry and would leave
    // the frames undestroyed.
    entry.running = false;
    if (finished) {
        entry.dead = true;
        return false;
    }
    if (entry.dead) {
        destroyEntry(entry);
        return false;
    }
    return true;
}

bool CoroutineScheduler::isReady(const Entry& entry, const Time& time, bool endOfFrame) const {
    const WaitState& wait = entry.stack.back().promise().wait;
    const std::uint64_t frame = time.FrameCount();
    if (endOfFrame) {
        // A wait begun in phase 4 of frame 10 ends in phase 7 of frame 10; one begun in phase 7 of
        // frame 10 ends in frame 11, so a loop on EndOfFrame runs once per frame.
        return wait.kind == WaitKind::EndOfFrame &&
               (entry.suspendFrame < frame || !entry.suspendedInEndOfFrame);
    }
    if (entry.suspendFrame >= frame) {
        return false;  // every phase-4 wait lasts at least until a later frame
    }
    switch (wait.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return time.TimeSinceStartPrecise() + DUE_SLACK >= entry.due;
        case WaitKind::SecondsRealtime:
            return time.RealtimeSinceStart() + DUE_SLACK >= entry.due;
        case WaitKind::Until:
            // An empty condition counts as met, since calling an empty std::function throws.
            return !wait.until || wait.until();
        case WaitKind::Operation:
            return !wait.operation || wait.operation->done;
        default:
            // EndOfFrame waits end up here in phase 4 and stay suspended for the phase 7 pass.
            return false;
    }
}

void CoroutineScheduler::resumeWhere(const Time& time, bool endOfFrame) {
    ++_depth;
    _bInEndOfFrame = endOfFrame;
    // Entries started meanwhile sit beyond `n` and wait for their next chance.
    const std::size_t n = _entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Index afresh each time, as run() may grow the vector; nothing is erased while _depth is
        // above zero, so the first n slots stay valid.
        Entry& e = *_entries[i];
        if (e.dead || e.running || e.stack.empty()) {
            continue;
        }
        if (isReady(e, time, endOfFrame)) {
            run(e, time);
        }
    }
    _bInEndOfFrame = false;
    --_depth;
    if (_depth == 0) {
        compact();
    }
}

void CoroutineScheduler::ResumeFrame(const Time& time) { resumeWhere(time, false); }

void CoroutineScheduler::ResumeEndOfFrame(const Time& time) { resumeWhere(time, true); }

void CoroutineScheduler::destroyEntry(Entry& entry) {
    entry.dead = true;
    if (entry.running) {
        return;  // run() destroys the frames once the coroutine suspends
    }
    // Innermost first: a parent's frame still refers to nothing in its child, but destroying
    // in this order mirrors how they would have finished.
    while (!entry.stack.empty()) {
        entry.stack.back().destroy();
        entry.stack.pop_back();
    }
}

void CoroutineScheduler::Stop(CoroutineId id) {
    for (auto& e : _entries) {
        if (e->id == id && !e->dead) {
            destroyEntry(*e);
        }
    }
    if (_depth == 0) {
        compact();
    }
}

void CoroutineScheduler::StopAll(const Component* owner) {
    for (auto& e : _entries) {
        if (e->owner == owner && !e->dead) {
            destroyEntry(*e);
        }
    }
    if (_depth == 0) {
        compact();
    }
}

void CoroutineScheduler::Clear() {
    for (auto& e : _entries) {
        if (!e->dead) {
            destroyEntry(*e);
        }
    }
    if (_depth == 0) {
        // Inside a resume, the dead entries stay until the outermost call compacts them.
        _entries.clear();
    }
}

void CoroutineScheduler::compact() {
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return e->dead && !e->running; });
}

std::size_t CoroutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return !e->dead; }));
}

std::size_t CoroutineScheduler::CountFor(const Component* owner) const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(),
                      [owner](const auto& e) { return !e->dead && e->owner == owner; }));
}

}  // namespace engine::detail
