// Safe extraction of a resource package (zip) into a folder, used by UnZip's worker.
//
// Packages come from the network, so every archive is treated as hostile until checked:
// - entry names are checked before anything is written: absolute paths ("/x", "\x", "C:x"), any
//   ".." component (with "/" or "\" separators) and links or device entries refuse the archive;
// - the bytes actually inflated are counted against each entry's announced size, and an entry
//   whose inflated size exceeds RATIO_LIMIT times its compressed size (past a small floor) is
//   refused, so a zip bomb stops after a bounded amount of output;
// - files are opened without following links.
// A refusal is reported as a failed extraction; files already written stay inside the folder.
//
// Entries are inflated by several threads, each with its own handle on the archive, because the
// frame loop waits on the result and packages run to hundreds of megabytes. The top-level
// "version.txt", if the package carries one, is written last, so an interrupted extraction never
// looks like a finished package.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace orvella {

struct ZipLimits {
    // Largest inflated/compressed ratio accepted for an entry past RATIO_FLOOR bytes.
    double maxRatio = 250.0;
    uint64_t ratioFloor = 1u << 20;
    uint64_t maxTotalBytes = 8ull << 30;
    uint64_t maxEntries = 200000;
};

enum class ZipResult : int {
    Success = 1,
    CannotOpen = -1,        // not a zip archive, or unreadable
    ExtractionFailed = -2,  // a refused entry, lying sizes, a bad checksum, a write error
    Unknown = -3,           // the target folder cannot be made, or the extraction was cancelled
};

struct ZipProgress {
    std::atomic<int> totalFiles{0};
    std::atomic<int> filesDone{0};
    std::atomic<bool> cancel{false};
};

// Whether an entry name may be extracted: relative, no "..", not empty. Exposed for tests and
// the fuzzer.
bool IsSafeEntryName(const std::string& name);

// threads = 0 uses every core the machine has.
ZipResult ExtractZip(const std::filesystem::path& zipFile, const std::filesystem::path& targetDir,
                     ZipProgress& progress, const ZipLimits& limits = {}, unsigned threads = 0);

}  // namespace orvella
