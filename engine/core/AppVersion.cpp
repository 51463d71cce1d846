/*
 * Parses dotted version texts into three integers and compares them. Parse trims the text and
 * hands each part between dots to ParsePart, and one bad part rejects the whole text.
 * VersionAtLeast parses both sides this way before comparing.
 */
#include "engine/core/AppVersion.h"

#include <charconv>

namespace engine {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool ParsePart(std::string_view part, int& out) {
    if (part.empty()) {
        return false;
    }
    for (char c : part) {
        if (c < '0' || c > '9') {
            return false;  // no signs, no spaces inside, no suffixes like "-beta"
        }
    }
    // Only digits get this far, so the failure left is overflow: 2147483648 does not fit a 32-bit
    // int and is refused.
    const auto result = std::from_chars(part.data(), part.data() + part.size(), out);
    return result.ec == std::errc() && result.ptr == part.data() + part.size();
}

}  // namespace

std::optional<AppVersion> AppVersion::Parse(std::string_view text) {
    text = Trim(text);
    if (text.empty()) {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    size_t index = 0;
    while (true) {
        if (index == 3) {
            return std::nullopt;
        }
        const auto dot = text.find('.');
        if (!ParsePart(text.substr(0, dot), parts[index])) {
            return std::nullopt;
        }
        ++index;
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return AppVersion{parts[0], parts[1], parts[2]};
}

std::string AppVersion::ToString() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

bool VersionAtLeast(std::string_view have, std::string_view need) {
    const auto a = AppVersion::Parse(have);
    const auto b = AppVersion::Parse(need);
    // Parts compare as numbers, so 2.4.10 is at least 2.4.9 although it sorts lower as text.
    return a && b && *a >= *b;
}

}  // namespace engine
