// The engine's log on spdlog: Info / Warn / Error always reach the sinks, Debug only while the
// debug log is switched on.
//
// Convention: every message starts with the module tag in capitals, "IMAGE: could not decode
// {}", so that a log of a whole session can be filtered by module.
//
// The debug log starts on in builds without NDEBUG and off in product builds (override with
// ORVELLA_DEBUG_LOG_DEFAULT=0/1 at compile time); the app switches it at start-up from its
// DebugMode setting. A disabled Debug call does not format its arguments.
//
// Threads: logging, adding and removing sinks are safe from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#ifndef ORVELLA_DEBUG_LOG_DEFAULT
#ifdef NDEBUG
#define ORVELLA_DEBUG_LOG_DEFAULT 0
#else
#define ORVELLA_DEBUG_LOG_DEFAULT 1
#endif
#endif

namespace engine {

class Log {
public:
    using SinkPtr = std::shared_ptr<spdlog::sinks::sink>;

    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Logger().info(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    static void Warn(fmt::format_string<Args...> format, Args&&... args) {
        Logger().warn(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Logger().error(format, std::forward<Args>(args)...);
    }

    // The debug log: silent unless IsDebugEnabled().
    template <typename... Args>
    static void Debug(fmt::format_string<Args...> format, Args&&... args) {
        if (!IsDebugEnabled()) {
            return;
        }
        Logger().debug(format, std::forward<Args>(args)...);
    }

    static void SetDebugEnabled(bool enabled) {
        _debugEnabled.store(enabled, std::memory_order_relaxed);
    }
    static bool IsDebugEnabled() { return _debugEnabled.load(std::memory_order_relaxed); }

    // Extra destinations besides the console (a log file, the test harness's capture).
    static void AddSink(SinkPtr sink);
    static void RemoveSink(const SinkPtr& sink);

    // The console sink on stderr; tests that expect errors may turn it off to keep output short.
    static void SetConsoleEnabled(bool enabled);

    static spdlog::logger& Logger();

private:
    static inline std::atomic<bool> _debugEnabled{ORVELLA_DEBUG_LOG_DEFAULT != 0};
};

}  // namespace engine
