/*
 * Derives the data folder from the executable's path and the cache folder from environment
 * variables.
 */
#include "engine/core/InstallLayout.h"

#include <cstdlib>
#include <system_error>

namespace engine {

std::optional<std::filesystem::path> InstalledDataFolderFor(
    const std::filesystem::path& executable) {
    std::error_code ec;
    // Normalised as text, without resolving symlinks: "../share/orvella" applied to /opt/x/bin/app
    // would give /opt/x/share/orvella.
    const std::filesystem::path folder =
        (executable.parent_path() / ORVELLA_DATA_FROM_BIN).lexically_normal();
    // Passing ec makes a failed lookup read as "no folder" instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        return std::nullopt;
    }
    return folder;
}

std::optional<std::filesystem::path> InstalledDataFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::nullopt;
    }
    return InstalledDataFolderFor(exe);
}

std::string DefaultCacheFolder() {
    if (const char* dir = std::getenv("ORVELLA_DATA_DIR"); dir != nullptr && dir[0] != '\0') {
        return std::string(dir) + "/cache";
    }
    // A relative value is skipped, since the XDG rules accept absolute paths only.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/orvella";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.cache/orvella";
    }
    // Relative, so it depends on the working directory.
    return "orvella-cache";
}

}  // namespace engine
