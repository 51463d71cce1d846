// AnalyticsSpool: a local, size-bounded file of analytics records, one JSON object per line,
// kept in the app's data folder until an upload takes them.
//
// Bound: when appending a line would make the file larger than maxBytes, the oldest lines are
// dropped so that the newest records fill at most half the bound, then the line is appended.
// The rewrite goes through a temporary file and a rename, so a crash leaves either the old or
// the new file. A line longer than half the bound is refused (logged).
//
// Reading skips lines that are not JSON objects (a torn last line after a power cut).
//
// Main thread only; one spool per file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class AnalyticsSpool {
public:
    static constexpr std::size_t DEFAULT_MAX_BYTES = 256 * 1024;

    explicit AnalyticsSpool(std::filesystem::path file, std::size_t maxBytes = DEFAULT_MAX_BYTES);

    const std::filesystem::path& File() const { return _file; }
    std::size_t MaxBytes() const { return _maxBytes; }

    // Appends one record; answers false (logged) when it could not be written.
    bool Append(const nlohmann::json& record);
    // The records in the order they were written.
    std::vector<nlohmann::json> ReadAll() const;
    // Current size of the file in bytes (0 when absent).
    std::size_t SizeBytes() const;
    // Removes every record (after an upload took them).
    void Clear();

    // The records of a spool file's text; lines that are not JSON objects are skipped.
    static std::vector<nlohmann::json> ParseLines(std::string_view text);

private:
    bool trimFor(std::size_t incoming);

    std::filesystem::path _file;
    std::size_t _maxBytes;
};

}  // namespace engine
