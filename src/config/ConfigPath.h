// Where orvella.json is looked for, in this order:
//   1. the command line: "--config FILE" or "--config=FILE";
//   2. the environment variable ORVELLA_CONFIG;
//   3. "orvella.json" beside the persistent data folder, i.e. in its parent folder (data in
//      ~/.local/share/orvella reads ~/.local/share/orvella.json) when that file exists: how a
//      build tree's runs (ORVELLA_DATA_DIR) and earlier set-ups are configured;
//   4. the XDG places (XdgConfigFiles): the user's $XDG_CONFIG_HOME/orvella/orvella.json, then
//      the system's $XDG_CONFIG_DIRS (/etc/xdg, where a distributor puts its settings), then
//      the installed package's default (AppConfig adds it), the first that exists; when none
//      does, the user's (the app then runs on its defaults).
// Only in the first two cases must the file exist.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvella {

struct ConfigLocation {
    std::string path;
    bool named = false;  // given by the user (command line or environment)
    std::string error;   // a malformed command line ("--config" without a file)
};

inline constexpr std::string_view CONFIG_FLAG = "--config";
inline constexpr const char* CONFIG_ENV = "ORVELLA_CONFIG";
inline constexpr std::string_view CONFIG_FILE_NAME = "orvella.json";

// `envValue` is the value of ORVELLA_CONFIG (null when unset); `dataFolder` the persistent data
// folder; `xdgFiles` the XDG candidates in order (none: step 4 is left out).
ConfigLocation FindConfigFile(int argc, const char* const* argv, const char* envValue,
                              std::string_view dataFolder,
                              const std::vector<std::string>& xdgFiles = {});

// The XDG candidates for orvella.json from the values of XDG_CONFIG_HOME, HOME and
// XDG_CONFIG_DIRS (each null when unset; empty or relative entries are ignored, as the XDG base
// directory rules say): the user's first, then each system folder's.
std::vector<std::string> XdgConfigFiles(const char* xdgConfigHome, const char* home,
                                        const char* xdgConfigDirs);

}  // namespace orvella
