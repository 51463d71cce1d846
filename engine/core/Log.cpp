#include "engine/core/Log.h"

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {
namespace {

// The logger writes to one distributing sink; sinks are added to and removed from it, because
// the distributing sink guards its list with a mutex while spdlog's logger does not.
struct LogState {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> fanOut =
        std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    spdlog::logger logger{"orvella", fanOut};

    LogState() {
        fanOut->add_sink(console);
        logger.set_level(spdlog::level::trace);
        fanOut->set_level(spdlog::level::trace);
        logger.set_pattern("[%H:%M:%S.%e] [%l] %v");
        logger.flush_on(spdlog::level::warn);
    }
};

// Never destroyed: destructors of other statics may still log while the program exits.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

}  // namespace

spdlog::logger& Log::Logger() { return State().logger; }

void Log::AddSink(SinkPtr sink) {
    if (!sink) {
        return;
    }
    State().fanOut->add_sink(std::move(sink));
}

void Log::RemoveSink(const SinkPtr& sink) {
    if (!sink) {
        return;
    }
    State().fanOut->remove_sink(sink);
}

void Log::SetConsoleEnabled(bool enabled) {
    State().console->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

}  // namespace engine
