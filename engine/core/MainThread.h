// The main thread: the one that made the engine and runs its frame loop. Scene objects,
// components, Refs, operations and the engine's services belong to it; other threads hand work
// over through the MainThreadQueue. IsMainThread() is what the assertions at those calls test.
//
// Threads: any thread.
#pragma once

namespace engine {

// True on the thread that made the latest engine, and on every thread before any engine exists
// (code that runs without an engine, such as a parser's test, has no main thread to keep to).
bool IsMainThread();

namespace detail {
// Called by the Engine's constructor.
void SetMainThreadToCurrent();
}  // namespace detail

}  // namespace engine
