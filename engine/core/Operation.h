// Operation<T>: an asynchronous operation that completes later on the main thread — a bundle
// load, a web request, a download. The producer keeps one copy and calls Complete(); consumers
// hold copies (they share one state) and either register OnComplete callbacks or co_await the
// operation inside a coroutine.
//
// Ordering guarantees:
// - Complete() runs the OnComplete callbacks at once, in the order they were added; a callback
//   added after completion runs at once inside OnComplete().
// - A coroutine awaiting the operation resumes at frame phase 4 (with the next-frame waits) of the
//   first frame that sees it done, never from inside Complete().
// - Complete() and SetProgress() belong to the main thread: a worker thread hands its result
//   over through the engine's MainThreadQueue and completes the operation there.
// - Completing twice, reading the result before completion and completing, reporting progress
//   or adding a callback off the main thread are programmer errors (ORVELLA_ASSERT); where they
//   recover, the second completion is ignored and an early result reads as a default value.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/MainThread.h"

namespace engine {

namespace detail {
struct OperationCore {
    bool done = false;
    float progress = 0.0f;
};
}  // namespace detail

template <typename T = void>
class Operation {
public:
    using Callback = std::function<void(const T&)>;

    Operation() : _state(std::make_shared<State>()) {}

    bool IsDone() const { return _state->core.done; }
    // 0..1; 1 once done.
    float Progress() const { return _state->core.progress; }
    void SetProgress(float progress) {
        ORVELLA_ASSERT(IsMainThread(), "Operation::SetProgress() off the main thread", return);
        if (!_state->core.done) {
            _state->core.progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
        }
    }

    // The result; only once IsDone().
    const T& Result() const {
        ORVELLA_ASSERT(_state->result.has_value(), "Operation::Result() read before completion",
                       return notYetDone());
        return *_state->result;
    }

    void Complete(T value) {
        ORVELLA_ASSERT(IsMainThread(), "Operation::Complete() off the main thread", return);
        ORVELLA_ASSERT(!_state->core.done, "Operation completed twice", return);
        _state->result.emplace(std::move(value));
        _state->core.done = true;
        _state->core.progress = 1.0f;
        auto callbacks = std::move(_state->callbacks);
        _state->callbacks.clear();
        for (auto& cb : callbacks) {
            if (cb) {
                cb(*_state->result);
            }
        }
    }

    void OnComplete(Callback cb) {
        ORVELLA_ASSERT(IsMainThread(), "Operation::OnComplete() off the main thread", return);
        if (!cb) {
            return;
        }
        if (_state->core.done) {
            cb(*_state->result);
        } else {
            _state->callbacks.push_back(std::move(cb));
        }
    }

    std::shared_ptr<const detail::OperationCore> Core() const {
        return std::shared_ptr<const detail::OperationCore>(_state, &_state->core);
    }

private:
    // What a result read too early gives in product builds: a default value where T has one.
    static const T& notYetDone() {
        if constexpr (std::is_default_constructible_v<T>) {
            static const T none{};
            return none;
        } else {
            std::abort();  // no value to recover with
        }
    }

    struct State {
        detail::OperationCore core;
        std::optional<T> result;
        std::vector<Callback> callbacks;
    };
    std::shared_ptr<State> _state;
};

template <>
class Operation<void> {
public:
    using Callback = std::function<void()>;

    Operation() : _state(std::make_shared<State>()) {}

    bool IsDone() const { return _state->core.done; }
    float Progress() const { return _state->core.progress; }
    void SetProgress(float progress) {
        ORVELLA_ASSERT(IsMainThread(), "Operation::SetProgress() off the main thread", return);
        if (!_state->core.done) {
            _state->core.progress = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
        }
    }
    void Result() const {}

    void Complete() {
        ORVELLA_ASSERT(IsMainThread(), "Operation::Complete() off the main thread", return);
        ORVELLA_ASSERT(!_state->core.done, "Operation completed twice", return);
        _state->core.done = true;
        _state->core.progress = 1.0f;
        auto callbacks = std::move(_state->callbacks);
        _state->callbacks.clear();
        for (auto& cb : callbacks) {
            if (cb) {
                cb();
            }
        }
    }

    void OnComplete(Callback cb) {
        ORVELLA_ASSERT(IsMainThread(), "Operation::OnComplete() off the main thread", return);
        if (!cb) {
            return;
        }
        if (_state->core.done) {
            cb();
        } else {
            _state->callbacks.push_back(std::move(cb));
        }
    }

    std::shared_ptr<const detail::OperationCore> Core() const {
        return std::shared_ptr<const detail::OperationCore>(_state, &_state->core);
    }

private:
    struct State {
        detail::OperationCore core;
        std::vector<Callback> callbacks;
    };
    std::shared_ptr<State> _state;
};

}  // namespace engine
