/*
 * Picks the path of the configuration file from the arguments, then the environment value, then a
 * default beside the data folder. The first usable source wins, and only the path is worked out
 * here: the file is neither opened nor checked for existence.
 */
#include "src/config/ConfigPath.h"

#include <filesystem>

namespace orvella {

ConfigLocation FindConfigFile(int argc, const char* const* argv, const char* envValue,
                              std::string_view dataFolder) {
    ConfigLocation location;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
        if (arg == CONFIG_FLAG) {
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
                location.error = "--config needs a file name";
                // Leaves the loop without returning, so the environment value or the default still
                // supplies a path and the result carries both that path and the error.
                break;
            }
            location.path = argv[i + 1];
            location.named = true;
            return location;
        }
        const std::string prefix = std::string(CONFIG_FLAG) + "=";
        // Comparing with the "=" included keeps an argument such as "--configure" from matching.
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
    // With data in "a/b/" the step above gives "a/b", whose parent "a" yields "a/orvella.json".
    location.path = (data.parent_path() / CONFIG_FILE_NAME).string();
    location.named = false;
    return location;
}

}  // namespace orvella
