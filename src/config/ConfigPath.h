// Where orvella.json is looked for, in this order:
//   1. the command line: "--config FILE" or "--config=FILE";
//   2. the environment variable ORVELLA_CONFIG;
//   3. the default: "orvella.json" beside the persistent data folder, i.e. in its parent folder
//      (data in ~/.local/share/orvella reads ~/.local/share/orvella.json).
// Only in the first two cases must the file exist.
#pragma once

#include <string>
#include <string_view>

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
// folder.
ConfigLocation FindConfigFile(int argc, const char* const* argv, const char* envValue,
                              std::string_view dataFolder);

}  // namespace orvella
