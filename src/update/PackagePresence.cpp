/*
 * Answers from the disk alone whether a package is complete, and forms the path where its partial
 * download collects.
 */
#include "src/update/PackagePresence.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "src/update/VersionFile.h"

namespace orvella {

namespace {

// A version file is one short line; a larger file is no version file.
constexpr std::uintmax_t MAX_VERSION_FILE_BYTES = 64 * 1024;

}  // namespace

bool IsPackagePresent(const std::string& localRoot, const std::string& dirPath) {
    const std::filesystem::path file = localRoot + dirPath + "/version.txt";
    std::error_code ec;
    // The size is asked only for a regular file, and the limit keeps the read below from loading a
    // huge file into memory. A failed size query counts as absent.
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > MAX_VERSION_FILE_BYTES || ec) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseVersionFile(text).bValid;
}

std::string PartialDownloadPath(const std::string& localRoot, const std::string& zipPath) {
    return localRoot + PARTIAL_FOLDER + "/" + zipPath;
}

}  // namespace orvella
