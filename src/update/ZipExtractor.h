// Safe extraction of a resource package (zip) into a folder, used by UnZip's worker.
//
// Packages come from the network, so every archive is treated as hostile until checked. The
// whole directory is checked before anything is written, and any of these refuses the archive:
// - a name that leaves the folder: absolute ("/x", "\x", "C:x"), any ".." component (with "/"
//   or "\" separators), or a link or device entry; files are opened without following links;
// - two entries for one path: the same name, or names that come to the same path once "\" and
//   "/", "." components, doubled separators and ASCII case are set aside (case-insensitive
//   storage would merge them), or a file where another entry needs a folder;
// - entries whose data overlap in the archive (one compressed kernel named many times);
// - encryption, a compression method other than stored and deflate, an entry announcing more
//   than maxRatio times its compressed size (past ratioFloor);
// - more output in total than the budget: the package's size times outputFactor plus
//   outputFloor, never more than maxTotalBytes, and never more than the free space of the disk
//   (less keepFree; files the archive overwrites count as free). The package's size is the one
//   its version file declares (the zip's size), or the zip file's own size when that is smaller
//   or nothing was declared: a version file that overstates it does not lift the bound.
// While writing, the bytes actually inflated are counted against each entry's announced size
// and its checksum, so an entry that lies stops after at most its announced size.
//
// The package's top-level "version.txt" marks a complete package: it is removed before anything
// else happens, and written only after every other entry is written and flushed to the disk,
// under a temporary name renamed into place. An extraction that does not succeed (refused,
// damaged, cancelled, killed) therefore never leaves a version file.
//
// Entries are inflated by several threads because the frame loop waits on the result and
// packages run to hundreds of megabytes. The threads share one file descriptor (pread) and one
// compact entry list; each holds only its inflate state and two 64 KiB buffers, so memory grows
// with the number of entries once, not once per thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvella {

// Free bytes for an unprivileged writer on the disk holding `path`, or none if unknown.
std::optional<uint64_t> FreeBytesAt(const std::filesystem::path& path);

struct ZipLimits {
    // Largest inflated/compressed ratio accepted for an entry past ratioFloor bytes.
    double maxRatio = 250.0;
    uint64_t ratioFloor = 1u << 20;
    uint64_t maxTotalBytes = 8ull << 30;
    uint64_t maxEntries = 200000;
    // The package's size as its version file declares it (bytes); 0 = not known.
    uint64_t declaredBytes = 0;
    // Packages hold compressed bundles, so they inflate little; this margin leaves room for
    // text-heavy ones.
    uint64_t outputFactor = 4;
    uint64_t outputFloor = 16ull << 20;
    // Left free on the disk after the extraction.
    uint64_t keepFree = 10ull << 20;
    std::function<std::optional<uint64_t>(const std::filesystem::path&)> freeSpace = FreeBytesAt;
    // Flush the entries to the disk before the version file is written (off only for fuzzing).
    bool bSync = true;
};

enum class ZipResult : int {
    Success = 1,
    CannotOpen = -1,  // not a zip archive, or unreadable
    ExtractionFailed =
        -2,        // a refused archive or entry, lying sizes, a bad checksum, a write error
    Unknown = -3,  // the target folder cannot be made, or the extraction was cancelled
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
