/*
 * Splits a version text into package path, version and size, and judges whether a relative path
 * may be used under a root folder. Parsing does not check the path, so callers must pass it to
 * IsSafeRelativePath before using it as a file name.
 */
#include "src/update/VersionFile.h"

#include <charconv>
#include <vector>

namespace orvella {

namespace {

std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    size_t start = text.find_first_not_of(space);
    if (start == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(space);
    return text.substr(start, end - start + 1);
}

}  // namespace

// "a.zip|12|2048.7" gives path "a.zip", version "12" and 2048 KB. Fewer or more than three fields
// leave bValid unset, though zipPath is filled even then.
VersionFile ParseVersionFile(std::string_view text) {
    text = trim(text);
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        fields.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            break;
        }
        start = bar + 1;
    }
    VersionFile file;
    file.zipPath = std::string(fields[0]);
    if (fields.size() != 3) {
        return file;
    }
    file.version = std::string(fields[1]);
    std::string_view size = trim(fields[2]);
    double value = 0;
    // The whole field must be a number, so "20x" fails. The upper bound keeps the cast within
    // int64_t.
    auto result = std::from_chars(size.data(), size.data() + size.size(), value);
    // Written so that NaN, which compares false with everything, is refused too.
    if (result.ec != std::errc{} || result.ptr != size.data() + size.size() ||
        !(value >= 0 && value <= 1e12)) {
        return file;  // a size that is no number is as bad as a missing one
    }
    file.sizeKB = static_cast<int64_t>(value);
    file.bValid = true;
    return file;
}

// Compares whole parts between slashes: "a/../b" is refused, "a..b" passes. Refusing colons and
// backslashes keeps out Windows drive and separator forms.
bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part == ".." || part == ".") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

}  // namespace orvella
