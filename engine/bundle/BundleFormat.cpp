/*
 * Converts asset kinds to and from their names in the index, and checks zip entry paths segment by
 * segment.
 */
#include "engine/bundle/BundleFormat.h"

#include <array>

namespace engine {

namespace {
// The order must match AssetKind, since both conversions use the position as the enum value.
constexpr std::array<std::string_view, ASSET_KIND_COUNT> KIND_NAMES = {
    "text", "texture", "sprite", "audio", "model", "template", "material"};
}

std::string_view AssetKindName(AssetKind kind) { return KIND_NAMES[static_cast<size_t>(kind)]; }

std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    for (size_t i = 0; i < KIND_NAMES.size(); ++i) {
        if (KIND_NAMES[i] == name) return static_cast<AssetKind>(i);
    }
    return std::nullopt;
}

bool IsSafeEntryPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // Includes start == size so that a trailing slash is caught: "a/" has size 2, and the second
    // pass at 2 finds an empty segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg) {
            if (c == '\\' || c == '\0' || c == ':') return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace engine
