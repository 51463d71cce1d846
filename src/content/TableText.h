#pragma once
// The text format shared by every content table: UTF-8; lines end with LF, CR or CR LF; the first
// line is a header and is skipped; empty lines are skipped; every other line is split at "," with
// no quoting. Parsing helpers for the column types (flags, integers, decimals, vectors, lists).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace orvella {

struct TableRow {
    int line = 0;  // 1-based line number in the text, for content error messages
    std::vector<std::string_view> columns;

    // The column, or empty text when the row is shorter.
    std::string_view Col(size_t i) const {
        return i < columns.size() ? columns[i] : std::string_view{};
    }
};

// The data rows of a table. The views point into text, which must outlive the rows.
std::vector<TableRow> ReadTableRows(std::string_view text);

// Splits at any of the separator characters; empty items are dropped.
std::vector<std::string> SplitList(std::string_view text, std::string_view separators);
// Splits at one separator, keeping empty parts ("a||b" gives three parts).
std::vector<std::string_view> SplitKeepEmpty(std::string_view text, char separator);

// "1" is true, anything else false.
bool ParseFlag(std::string_view text);
// A whole integer or decimal ("." decimal point); none for empty or malformed text.
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
// "x|y|z" with every "'" removed; empty text or any count other than three parts gives (0, 0, 0).
// A part that is not a number reads 0.
glm::vec3 StringToVector(std::string_view text);
// Whether StringToVector reads the text as written (for content validation).
bool IsWellFormedVector(std::string_view text);

}  // namespace orvella
