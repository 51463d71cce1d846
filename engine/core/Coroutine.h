// Coroutines owned by components. A coroutine is a member function (or any function) returning
// engine::Coroutine, started with Component::StartCoroutine(); it lives as long as its component
// and is destroyed — never resumed again — when the component is destroyed, when its object is
// destroyed or deactivated, or when it is stopped with StopCoroutine/StopAllCoroutines.
//
//     engine::Coroutine Intro::Play() {
//         co_await engine::Seconds(0.5f);
//         auto bundle = co_await loader.LoadAsync("course/1");   // an Operation<T>
//         co_await engine::NextFrame();
//         co_await FadeIn();                                     // a nested coroutine
//     }
//     StartCoroutine(Play());
//
// When each wait ends (frame phases as in Engine.h):
// - StartCoroutine runs the body at once, up to its first co_await.
// - NextFrame:    phase 4 of the next frame.
// - Seconds(t):   phase 4 of the first later frame whose game time (Time::TimeSinceStart) is at
//                 least t past the moment of the co_await; SecondsRealtime uses unscaled time.
// - WaitUntil(f): phase 4 of the first later frame where f() is true (f is tested every frame).
// - Operation<T>: phase 4 of the first later frame that sees it done (at once if already done);
//                 co_await yields its result.
// - EndOfFrame:   phase 7 of the current frame (after rendering), or of the next frame when
//                 awaited during phase 7 itself.
// - a Coroutine:  runs the child at once; the parent resumes in the same phase the child ends.
// Coroutines resume in the order they were started.
//
// An exception escaping a coroutine is logged and ends that coroutine only.
//
// Threads: main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Operation.h"

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
};
struct SecondsRealtime {
    explicit SecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> f) : condition(std::move(f)) {}
    std::function<bool()> condition;
};

// Identifies a started coroutine for StopCoroutine; 0 means none.
using CoroutineId = std::uint64_t;

namespace detail {

enum class WaitKind : std::uint8_t {
    None,
    NextFrame,
    EndOfFrame,
    Seconds,
    SecondsRealtime,
    Until,
    Operation,
    Child
};

struct WaitState {
    WaitKind kind = WaitKind::None;
    double duration =
        0.0;  // for Seconds / SecondsRealtime, turned into a due time by the scheduler
    std::function<bool()> until;
    std::shared_ptr<const OperationCore> operation;
    std::coroutine_handle<> child;  // for Child: the nested coroutine, owned by the scheduler
};

void LogCoroutineException();

}  // namespace detail

class [[nodiscard]] Coroutine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::WaitState wait;

        Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { detail::LogCoroutineException(); }

        std::suspend_always await_transform(NextFrame) {
            wait = {};
            wait.kind = detail::WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(EndOfFrame) {
            wait = {};
            wait.kind = detail::WaitKind::EndOfFrame;
            return {};
        }
        std::suspend_always await_transform(Seconds s) {
            wait = {};
            wait.kind = detail::WaitKind::Seconds;
            wait.duration = s.seconds;
            return {};
        }
        std::suspend_always await_transform(SecondsRealtime s) {
            wait = {};
            wait.kind = detail::WaitKind::SecondsRealtime;
            wait.duration = s.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitUntil w) {
            wait = {};
            wait.kind = detail::WaitKind::Until;
            wait.until = std::move(w.condition);
            return {};
        }

        template <typename T>
        auto await_transform(Operation<T> op) {
            struct Awaiter {
                Operation<T> op;
                promise_type* self;
                bool await_ready() const { return op.IsDone(); }
                void await_suspend(Handle) {
                    self->wait = {};
                    self->wait.kind = detail::WaitKind::Operation;
                    self->wait.operation = op.Core();
                }
                auto await_resume() const {
                    if constexpr (std::is_void_v<T>) {
                        return;
                    } else {
                        return T(op.Result());
                    }
                }
            };
            return Awaiter{std::move(op), this};
        }

        auto await_transform(Coroutine child) {
            struct Awaiter {
                Handle child;
                promise_type* self;
                bool await_ready() const { return !child; }
                void await_suspend(Handle) {
                    self->wait = {};
                    self->wait.kind = detail::WaitKind::Child;
                    self->wait.child = child;
                }
                void await_resume() const {}
            };
            return Awaiter{child.Release(), this};
        }
    };

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            if (_handle) {
                _handle.destroy();
            }
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    // A coroutine that was never started is destroyed with its return object.
    ~Coroutine() {
        if (_handle) {
            _handle.destroy();
        }
    }

    explicit operator bool() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Coroutine(Handle h) : _handle(h) {}
    Handle _handle;
};

}  // namespace engine
