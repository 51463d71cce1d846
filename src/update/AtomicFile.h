// Writing a file so that it is either absent, the old one, or complete: the text goes to a
// temporary name in the same folder, is flushed to the disk, and is renamed over the target; the
// folder is flushed too so that the rename itself survives a power cut. A package's version file
// is written this way: it is the mark that everything before it is on the disk.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvella {

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// Flushes a folder's entries (created, renamed or removed files) to the disk.
bool SyncFolder(const std::filesystem::path& folder);

// Flushes every written file of the file system holding `folder` to the disk.
void SyncFileSystem(const std::filesystem::path& folder);

}  // namespace orvella
