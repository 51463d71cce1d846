/*
 * Splits the text of content tables into rows and fields and turns fields into values.
 * ReadTableRows cuts lines and passes each to SplitKeepEmpty; the Parse functions read a single
 * field and answer nullopt for bad numbers, which StringToVector replaces by 0. Rows and
 * SplitKeepEmpty parts are views, so the source text must outlive them, while SplitList returns
 * copies.
 */
#include "src/content/TableText.h"

#include <charconv>
#include <cmath>

namespace orvella {

std::vector<TableRow> ReadTableRows(std::string_view text) {
    std::vector<TableRow> rows;
    size_t pos = 0;
    int line = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view content = text.substr(pos, end - pos);
        ++line;
        // One line end: CR LF, CR or LF.
        pos = end + 1;
        if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        if (line == 1 || content.empty()) continue;
        TableRow row;
        row.line = line;
        row.columns = SplitKeepEmpty(content, ',');
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> SplitList(std::string_view text, std::string_view separators) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        // Each character of separators splits on its own and empty pieces are dropped: "1|,2" with
        // "|," gives "1" and "2".
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string_view> SplitKeepEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            // The rest is added even when empty, so there is one part more than separators: "a||"
            // gives "a", "" and "", and empty text gives one empty part.
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// An exact match without trimming: " 1" and "true" read as false.
bool ParseFlag(std::string_view text) { return text == "1"; }

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<int> ParseInt(std::string_view text) {
    text = Trim(text);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // ptr must reach the end, which refuses "12a"; a number too large for int sets ec.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {
std::string StripQuotes(std::string_view text) {
    std::string s;
    for (char c : text) {
        if (c != '\'') s.push_back(c);
    }
    return s;
}
}  // namespace

glm::vec3 StringToVector(std::string_view text) {
    if (text.empty()) return glm::vec3(0);
    std::string s = StripQuotes(text);
    std::vector<std::string_view> parts = SplitKeepEmpty(s, '|');
    // A wrong number of parts zeroes the whole vector, a bad part just its own component: "1|2"
    // gives (0, 0, 0) and "1|x|3" gives (1, 0, 3).
    if (parts.size() != 3) return glm::vec3(0);
    return glm::vec3(ParseFloat(parts[0]).value_or(0), ParseFloat(parts[1]).value_or(0),
                     ParseFloat(parts[2]).value_or(0));
}

bool IsWellFormedVector(std::string_view text) {
    // Tells a zero that was written from one StringToVector fell back to, so both must split and
    // parse alike. Empty text counts as well formed.
    if (text.empty()) return true;
    std::string s = StripQuotes(text);
    std::vector<std::string_view> parts = SplitKeepEmpty(s, '|');
    if (parts.size() != 3) return false;
    for (std::string_view p : parts) {
        if (!ParseFloat(p)) return false;
    }
    return true;
}

}  // namespace orvella
