/*
 * Appends JSON records as lines to a file and, when the file would outgrow its bound, first
 * rewrites it with only its newest lines. Append() turns the record into text, refuses one over
 * half the bound, calls trimFor() when room is short and then writes. Nothing is cached: size and
 * records come from the file on each call.
 */
#include "engine/sdk/AnalyticsSpool.h"

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// A bound below 64 is raised to 64, so the longest line accepted is never less than 32 bytes.
AnalyticsSpool::AnalyticsSpool(std::filesystem::path file, std::size_t maxBytes)
    : _file(std::move(file)), _maxBytes(maxBytes < 64 ? 64 : maxBytes) {}

std::size_t AnalyticsSpool::SizeBytes() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(_file, ec);
    return ec ? 0 : static_cast<std::size_t>(size);
}

std::vector<nlohmann::json> AnalyticsSpool::ParseLines(std::string_view text) {
    std::vector<nlohmann::json> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        // With exceptions turned off, a broken line gives a discarded value instead of a throw,
        // and the lines after it are still read.
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (!record.is_discarded() && record.is_object()) {
            out.push_back(std::move(record));
        }
    }
    return out;
}

std::vector<nlohmann::json> AnalyticsSpool::ReadAll() const { return ParseLines(ReadText(_file)); }

bool AnalyticsSpool::trimFor(std::size_t incoming) {
    const std::string text = ReadText(_file);
    // Keep the newest whole lines that fit into half the bound together with the new one.
    const std::size_t budget = _maxBytes / 2 > incoming ? _maxBytes / 2 - incoming : 0;
    // Starts at the end, meaning nothing is kept, until a line start is found whose tail fits the
    // budget. With a bound of 100, nine lines of 10 bytes and 20 incoming, the budget is 50 - 20 =
    // 30; pos steps to 60, the last three lines stay, and the append brings the file to 50.
    std::size_t keepFrom = text.size();
    for (std::size_t pos = 0; pos < text.size();) {
        if (text.size() - pos <= budget) {
            keepFrom = pos;
            break;
        }
        const std::size_t nl = text.find('\n', pos);
        // The last line has no newline and is over the budget by itself, so nothing is kept.
        if (nl == std::string::npos) {
            break;
        }
        pos = nl + 1;
    }
    std::filesystem::path tmp = _file;
    tmp += ".tmp";
    {
        // The enclosing block closes this stream before the rename, so buffered text is written
        // out first.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            Log::Warn("ANALYTICS: cannot write {}", tmp.string());
            return false;
        }
        out.write(text.data() + keepFrom, static_cast<std::streamsize>(text.size() - keepFrom));
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, _file, ec);
    if (ec) {
        Log::Warn("ANALYTICS: cannot replace {}: {}", _file.string(), ec.message());
        return false;
    }
    return true;
}

bool AnalyticsSpool::Append(const nlohmann::json& record) {
    // Compact output escapes newlines inside strings, so a record is exactly one line. Invalid
    // UTF-8 is replaced, where the default handler would throw.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    if (line.size() > _maxBytes / 2) {
        Log::Warn("ANALYTICS: a record of {} bytes does not fit the spool", line.size());
        return false;
    }
    std::error_code ec;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), ec);
    }
    // A file that lands exactly on the bound is not trimmed.
    if (SizeBytes() + line.size() > _maxBytes && !trimFor(line.size())) {
        return false;
    }
    std::ofstream out(_file, std::ios::binary | std::ios::app);
    if (!out) {
        Log::Warn("ANALYTICS: cannot open {}", _file.string());
        return false;
    }
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    return static_cast<bool>(out);
}

void AnalyticsSpool::Clear() {
    std::error_code ec;
    std::filesystem::remove(_file, ec);
}

}  // namespace engine
