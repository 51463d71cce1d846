// Analytics: the analytics SDK layer — started with the app's key and a channel id, it records
// events (id and label) and page begins and ends. This backend keeps the records in a local
// AnalyticsSpool ("analytics/records.jsonl" in the data folder unless another file is given);
// nothing personal goes in: no device or user id, no token, no app key — only the channel, the
// event or page name, its label and the time.
//
// Records before Start() are dropped (the SDK is not running). Record format, one line each:
//   {"kind":"event","id":"OPEN_COURSE_PANEL","label":"","channel":"tarv","time":1700000000123}
//   {"kind":"page","page":"CoursePanel","phase":"begin","channel":"tarv","time":…}
//
// Main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sdk/AnalyticsSpool.h"

namespace engine {

class Analytics {
public:
    static constexpr const char* DEFAULT_SPOOL = "analytics/records.jsonl";

    // The process's analytics layer.
    static Analytics& Get();

    // Starts recording. An empty appKey leaves analytics off (logged). spoolFile defaults to
    // DEFAULT_SPOOL under Application::PersistentDataPath().
    bool Start(std::string_view appKey, std::string_view channel,
               std::optional<std::filesystem::path> spoolFile = std::nullopt,
               std::size_t maxBytes = AnalyticsSpool::DEFAULT_MAX_BYTES);
    bool IsStarted() const { return static_cast<bool>(_spool); }
    // Stops recording (tests; the app never stops it).
    void Stop();

    void Event(std::string_view eventId, std::string_view label);
    void PageBegin(std::string_view page);
    void PageEnd(std::string_view page);

    // The spool while started, else nullptr.
    AnalyticsSpool* Spool() const { return _spool.get(); }

private:
    void write(nlohmann::json record);

    std::unique_ptr<AnalyticsSpool> _spool;
    std::string _channel;
};

}  // namespace engine
