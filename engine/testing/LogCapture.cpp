/*
 * Attaches a sink to the engine log for the lifetime of the capture and answers questions about
 * the lines it stored. Logging threads append to the sink under its mutex, and each query works on
 * a copy taken under the same mutex, so a test can read while other threads log.
 */
#include "engine/testing/LogCapture.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "engine/core/Log.h"

namespace engine {

// base_sink holds mutex_ while it calls sink_it_, so the two public methods must lock it
// themselves and sink_it_ must not.
class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<LogLine> Snapshot() {
        std::lock_guard<std::mutex> lock(mutex_);
        return _lines;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        _lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The message holds views that are valid only during this call, hence the copies into
        // strings.
        const auto level = spdlog::level::to_string_view(msg.level);
        _lines.push_back({std::string(level.data(), level.size()),
                          std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<LogLine> _lines;
};

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) { Log::AddSink(_sink); }

LogCapture::~LogCapture() { Log::RemoveSink(_sink); }

std::vector<LogLine> LogCapture::Lines() const { return _sink->Snapshot(); }

std::string LogCapture::Text() const {
    std::string out;
    for (const LogLine& line : Lines()) {
        out += line.level;
        out += ": ";
        out += line.text;
        out += '\n';
    }
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences: a line with the fragment twice adds 1. The level is not
// searched.
std::size_t LogCapture::Count(std::string_view fragment) const {
    // Lines() builds a new vector per call, so begin and end have to come from one stored copy.
    const auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(),
        [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; }));
}

std::size_t LogCapture::CountAtLevel(std::string_view level) const {
    const auto lines = Lines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() { _sink->Clear(); }

}  // namespace engine
