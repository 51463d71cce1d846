// An app version: three dot-separated integers ("2.4.10"), compared most significant first.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct AppVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // Accepts "1", "1.2" and "1.2.3" (missing parts read 0), with surrounding spaces. Anything
    // else — empty text, a non-digit, a negative or oversized part, a fourth part — gives none,
    // so callers can tell a broken version from an old one.
    static std::optional<AppVersion> Parse(std::string_view text);

    std::string ToString() const;

    auto operator<=>(const AppVersion&) const = default;
};

// True when `have` is equal to or newer than `need`; false when either text does not parse
// (an empty requirement included).
bool VersionAtLeast(std::string_view have, std::string_view need);

}  // namespace engine
