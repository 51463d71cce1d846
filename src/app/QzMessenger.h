// QzMessenger: a process-wide publish/subscribe registry keyed by event name.
//
// A name holds handlers of exactly one handler type (no argument, or one to three typed
// arguments). Adding a handler of another type to a name that has handlers is ignored, and so
// is a broadcast whose argument types differ from the name's handler type — neither raises an
// error. Handlers run in the order they were added; a broadcast runs the handlers that were
// registered when it started, so handlers may add and remove listeners (their own included)
// while it runs.
//
// Handlers compare by identity: keep the QzHandler you added to remove it later. Copies of a
// QzHandler are the same handler.
//
// Enumeration values name events through a QzEventName(value) function found next to the
// enumeration (the member's name, by convention):
//   enum class UiEvent { Opened };
//   constexpr std::string_view QzEventName(UiEvent e) { return "Opened"; }
//
// Broadcast takes its argument types explicitly, like the handler type they must match:
//   QzMessenger::Broadcast<int, std::string>("Scored", 3, "tiger");
//
// Modes: a broadcast takes QzMessengerMode (DEFAULT_MODE, REQUIRE_LISTENER, when left out).
// Either way a broadcast that reaches no handler does nothing and reports nothing; the mode is
// kept so that callers can state what they expect.
//
// Main thread only; no locking.
#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace orvella {

enum class QzMessengerMode { DONT_REQUIRE_LISTENER = 0, REQUIRE_LISTENER = 1 };

template <typename... Args>
class QzHandler {
public:
    static_assert(sizeof...(Args) <= 3, "handlers take at most three arguments");
    using Function = std::function<void(Args...)>;

    QzHandler() = default;
    template <typename F>
    requires std::invocable<F&, Args...> &&(!std::same_as<std::decay_t<F>, QzHandler>)
        QzHandler(F&& f)  // NOLINT(google-explicit-constructor): reads like a delegate
        : _function(std::make_shared<Function>(std::forward<F>(f))) {}

    explicit operator bool() const { return _function && *_function; }
    bool operator==(const QzHandler& other) const { return _function == other._function; }

    void operator()(Args... args) const {
        if (*this) {
            (*_function)(args...);
        }
    }

    // The shared function, for the registry.
    const std::shared_ptr<Function>& Shared() const { return _function; }

private:
    std::shared_ptr<Function> _function;
};

template <typename E>
concept QzEventEnum = std::is_enum_v<E> && requires(E e) {
    { QzEventName(e) } -> std::convertible_to<std::string_view>;
};

// The registry both facades use, with the parts that are not generic.
class QzMessengerInternal {
public:
    static constexpr QzMessengerMode DEFAULT_MODE = QzMessengerMode::REQUIRE_LISTENER;

    // Keeps `name` (and its handlers) through QzMessenger::Destory().
    static void MarkAsPermanent(std::string_view name);
    static bool IsPermanent(std::string_view name);

    // Whether the registry holds the name at all (an empty handler counts).
    static bool Contains(std::string_view name);
    static size_t HandlerCount(std::string_view name);

    // ---- Used by QzMessenger's templates ----
    struct Slot {
        std::shared_ptr<void> function;  // std::function<void(Args...)> of the name's type
    };
    static void Add(std::string_view name, std::type_index type, std::shared_ptr<void> function);
    static void Remove(std::string_view name, std::type_index type, const void* function);
    // The handlers to run for a broadcast of `type`, copied so that handlers may change the
    // registry; empty when the name is absent, empty or of another type.
    static std::vector<Slot> Snapshot(std::string_view name, std::type_index type,
                                      QzMessengerMode mode);
    static void RemoveAll(std::string_view name);
    static void DropAllButPermanent();
    // Also forgets the permanent names (tests).
    static void Reset();
};

class QzMessenger {
public:
    template <typename... Args>
    static void AddListener(const QzHandler<Args...>& handler, std::string_view name) {
        if (!handler) {
            return;
        }
        QzMessengerInternal::Add(name, typeid(QzHandler<Args...>), handler.Shared());
    }
    template <typename... Args>
    static void AddListener(const QzHandler<Args...>& handler,
                            std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) {
            AddListener(handler, name);
        }
    }
    template <typename... Args>
    static void AddListener(const QzHandler<Args...>& handler,
                            const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            AddListener(handler, name);
        }
    }
    template <typename... Args, QzEventEnum E>
    static void AddListener(const QzHandler<Args...>& handler, E value) {
        AddListener(handler, std::string_view(QzEventName(value)));
    }
    template <typename... Args, QzEventEnum E>
    static void AddListener(const QzHandler<Args...>& handler, std::initializer_list<E> values) {
        for (E value : values) {
            AddListener(handler, value);
        }
    }

    template <typename... Args>
    static void RemoveListener(const QzHandler<Args...>& handler, std::string_view name) {
        QzMessengerInternal::Remove(name, typeid(QzHandler<Args...>), handler.Shared().get());
    }
    template <typename... Args>
    static void RemoveListener(const QzHandler<Args...>& handler,
                               std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) {
            RemoveListener(handler, name);
        }
    }
    template <typename... Args>
    static void RemoveListener(const QzHandler<Args...>& handler,
                               const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            RemoveListener(handler, name);
        }
    }
    template <typename... Args, QzEventEnum E>
    static void RemoveListener(const QzHandler<Args...>& handler, E value) {
        RemoveListener(handler, std::string_view(QzEventName(value)));
    }
    template <typename... Args, QzEventEnum E>
    static void RemoveListener(const QzHandler<Args...>& handler, std::initializer_list<E> values) {
        for (E value : values) {
            RemoveListener(handler, value);
        }
    }

    template <typename... Args>
    static void Broadcast(std::string_view name, std::type_identity_t<Args>... args,
                          QzMessengerMode mode = QzMessengerInternal::DEFAULT_MODE) {
        static_assert(sizeof...(Args) <= 3, "broadcasts carry at most three arguments");
        using Function = typename QzHandler<Args...>::Function;
        const auto slots = QzMessengerInternal::Snapshot(name, typeid(QzHandler<Args...>), mode);
        for (const auto& slot : slots) {
            (*static_cast<Function*>(slot.function.get()))(args...);
        }
    }
    template <typename... Args, QzEventEnum E>
    static void Broadcast(E value, std::type_identity_t<Args>... args,
                          QzMessengerMode mode = QzMessengerInternal::DEFAULT_MODE) {
        Broadcast<Args...>(std::string_view(QzEventName(value)), args..., mode);
    }

    // Drops every handler of a name.
    static void RemoveAllByType(std::string_view name) { QzMessengerInternal::RemoveAll(name); }

    // Drops every name that is not permanent.
    static void Destory() { QzMessengerInternal::DropAllButPermanent(); }
};

}  // namespace orvella
