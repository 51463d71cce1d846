// LogCapture: collects the engine log's lines while it exists, so a test can check what was
// logged. Several captures may exist at once; each sees the lines logged during its lifetime.
//
// Threads: lines logged on any thread are captured; reading is meant for the test's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogLine {
    std::string level;  // "debug", "info", "warning", "error", ...
    std::string text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    // Every line as "level: text", one per line.
    std::string Text() const;
    bool Contains(std::string_view fragment) const;
    std::size_t Count(std::string_view fragment) const;
    std::size_t CountAtLevel(std::string_view level) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> _sink;
};

}  // namespace engine
