// Where an installed program's shipped files are: the package's data folder
// (<prefix>/share/orvella), found relative to the running executable so that a package unpacked
// anywhere (dpkg -x into a scratch root, another prefix) works. A program run from the build tree
// has no such folder beside it and keeps its build-tree defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// <folder of the executable>/<bin to data path>, when that folder exists.
std::optional<std::filesystem::path> InstalledDataFolder();

// The same rule for a given executable (tests).
std::optional<std::filesystem::path> InstalledDataFolderFor(
    const std::filesystem::path& executable);

// The per-user cache folder: $XDG_CACHE_HOME/orvella, else ~/.cache/orvella. With
// ORVELLA_DATA_DIR set (the build tree's tests and demo) it is "cache" inside that folder, so a
// run keeps everything it writes in one place.
std::string DefaultCacheFolder();

}  // namespace engine
