/*
 * Stamps events and page marks with the channel and time and hands them to a spool file. The spool
 * pointer is the on-off state: Start() creates it and Stop() destroys it. Event(), PageBegin() and
 * PageEnd() all go through write(), which drops the record while the pointer is null.
 */
#include "engine/sdk/Analytics.h"

#include <chrono>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

long long NowMillis() {
    using namespace std::chrono;
    // This is wall-clock time, so setting the clock back can give a later record an earlier time.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Analytics& Analytics::Get() {
    static Analytics analytics;
    return analytics;
}

bool Analytics::Start(std::string_view appKey, std::string_view channel,
                      std::optional<std::filesystem::path> spoolFile, std::size_t maxBytes) {
    // The key is only tested for being empty; it is not stored.
    if (appKey.empty()) {
        Log::Warn("ANALYTICS: no app key; analytics stays off");
        return false;
    }
    std::filesystem::path file =
        spoolFile ? *spoolFile
                  : std::filesystem::path(Application::PersistentDataPath()) / DEFAULT_SPOOL;
    _spool = std::make_unique<AnalyticsSpool>(std::move(file), maxBytes);
    _channel = std::string(channel);
    Log::Info("ANALYTICS: started for channel {}", _channel);
    return true;
}

// The file stays on disk, and a later Start() with the same path appends to it.
void Analytics::Stop() {
    _spool.reset();
    _channel.clear();
}

void Analytics::write(nlohmann::json record) {
    if (!_spool) {
        return;
    }
    record["channel"] = _channel;
    record["time"] = NowMillis();
    _spool->Append(record);
}

void Analytics::Event(std::string_view eventId, std::string_view label) {
    write({{"kind", "event"}, {"id", std::string(eventId)}, {"label", std::string(label)}});
}

void Analytics::PageBegin(std::string_view page) {
    write({{"kind", "page"}, {"page", std::string(page)}, {"phase", "begin"}});
}

void Analytics::PageEnd(std::string_view page) {
    write({{"kind", "page"}, {"page", std::string(page)}, {"phase", "end"}});
}

}  // namespace engine
