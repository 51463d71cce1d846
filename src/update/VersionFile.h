// A package's "version.txt": "zip-path|version|size-KB", trimmed, split at "|". Without exactly
// three fields the size reads -1 and the file is not valid. The text comes from the resource
// server, so the zip path is checked before it names a local file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvella {

struct VersionFile {
    bool bValid = false;  // exactly three fields
    std::string zipPath;  // first field (also when there are fewer than three)
    std::string version;
    int64_t sizeKB = -1;
};

VersionFile ParseVersionFile(std::string_view text);

// A relative path inside the resource root: not empty, no absolute form, no "..", no "\".
bool IsSafeRelativePath(std::string_view path);

}  // namespace orvella
