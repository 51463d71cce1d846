/*
 * Turns command line, environment value, data folder and a candidate list into the one path to
 * read. XdgConfigFiles builds such a list from the values passed in, without touching the disk.
 * FindConfigFile checks for existence only when the user named no file; a named path is returned
 * unchecked.
 */
#include "src/config/ConfigPath.h"

#include <algorithm>
#include <filesystem>

namespace orvella {

namespace {

bool IsAbsolute(const char* value) { return value != nullptr && value[0] == '/'; }

}  // namespace

std::vector<std::string> XdgConfigFiles(const char* xdgConfigHome, const char* home,
                                        const char* xdgConfigDirs) {
    const std::filesystem::path relative = std::filesystem::path("orvella") / CONFIG_FILE_NAME;
    std::vector<std::string> files;
    // HOME counts only when XDG_CONFIG_HOME is not absolute; with neither, the list starts at the
    // system folders.
    if (IsAbsolute(xdgConfigHome)) {
        files.push_back((std::filesystem::path(xdgConfigHome) / relative).string());
    } else if (IsAbsolute(home)) {
        files.push_back((std::filesystem::path(home) / ".config" / relative).string());
    }
    const std::string_view dirs =
        xdgConfigDirs != nullptr && xdgConfigDirs[0] != '\0' ? xdgConfigDirs : "/etc/xdg";
    std::size_t start = 0;
    // "<=" admits one last empty piece: "/a:" gives "/a", then start 3 equals the size, yields ""
    // and is skipped.
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string dir(dirs.substr(start, colon - start));
        if (!dir.empty() && dir[0] == '/') {
            files.push_back((std::filesystem::path(dir) / relative).string());
        }
        start = colon + 1;
    }
    return files;
}

ConfigLocation FindConfigFile(int argc, const char* const* argv, const char* envValue,
                              std::string_view dataFolder,
                              const std::vector<std::string>& xdgFiles) {
    ConfigLocation location;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == CONFIG_FLAG) {
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
                location.error = "--config needs a file name";
                // The search goes on after the error, so the caller gets both the message and a
                // fallback path.
                break;
            }
            location.path = argv[i + 1];
            location.named = true;
            return location;
        }
        const std::string prefix = std::string(CONFIG_FLAG) + "=";
        // substr shortens its count for a shorter argument, so this cannot read past the end;
        // "--config=a.json" leaves "a.json".
        if (arg.substr(0, prefix.size()) == prefix) {
            if (arg.size() == prefix.size()) {
                location.error = "--config needs a file name";
                break;
            }
            location.path = std::string(arg.substr(prefix.size()));
            location.named = true;
            return location;
        }
    }
    if (envValue != nullptr && envValue[0] != '\0') {
        location.path = envValue;
        location.named = true;
        return location;
    }
    std::filesystem::path data(dataFolder);
    // "a/b/" has an empty file name; step over the trailing separator first.
    if (!data.empty() && !data.has_filename()) {
        data = data.parent_path();
    }
    location.path = (data.parent_path() / CONFIG_FILE_NAME).string();
    location.named = false;
    std::error_code ec;
    // With the error_code overload a failed check does not throw but counts as absent.
    if (xdgFiles.empty() || std::filesystem::exists(location.path, ec)) {
        return location;
    }
    // Stays the answer when no candidate exists; named is false, so the caller can tell that the
    // file may be missing.
    location.path = xdgFiles.front();
    for (const std::string& file : xdgFiles) {
        if (std::filesystem::exists(file, ec)) {
            location.path = file;
            break;
        }
    }
    return location;
}

}  // namespace orvella
