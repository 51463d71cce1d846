#include "src/content/BuiltinText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvella {

namespace {

struct State {
    BuiltinTextLoader loader;
    std::string root;
};

State& GetState() {
    static State state;
    return state;
}

std::string ResourceRoot() {
    if (!GetState().root.empty()) return GetState().root;
    if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
#ifdef ORVELLA_SOURCE_RESOURCES
    return ORVELLA_SOURCE_RESOURCES;
#else
    return "resources";
#endif
}

std::optional<std::string> ReadFromFolder(std::string_view path) {
    // Resource paths are literal paths of the app; refuse anything that leaves the folder.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) {
        return std::nullopt;
    }
    for (const char* ext : {".txt", ".csv", ".json", ""}) {
        std::filesystem::path file =
            std::filesystem::path(ResourceRoot()) / (std::string(path) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LoadBuiltinText(std::string_view path) {
    if (GetState().loader) return GetState().loader(path);
    return ReadFromFolder(path);
}

void SetBuiltinTextLoader(BuiltinTextLoader loader) { GetState().loader = std::move(loader); }

void SetBuiltinResourceRoot(std::string root) { GetState().root = std::move(root); }

}  // namespace orvella
