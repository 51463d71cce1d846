// The central directory of a zip archive, read from a file descriptor with bounded buffers, with
// where each entry's data lies in the file.
//
// The extractor needs what zip libraries keep to themselves: the byte range of every entry, to
// refuse entries that share data (one compressed kernel named by many entries inflates many
// times over), and a single compact list that several threads stream entries from with pread,
// instead of one parsed copy of the directory per thread.
//
// Reads zip and zip64 end records, zip64 sizes and offsets, and each entry's local header (for
// the start of its data). Refuses, with a reason: no end record, split archives, records that
// run past their bounds, more entries than allowed, data outside the part of the file before the
// directory, and overlapping entries. Names are returned as stored (checked by the caller).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvella {

struct ZipDirEntry {
    std::string name;
    uint64_t headerOffset = 0;  // local header
    uint64_t dataOffset = 0;    // first byte of the stored or compressed data
    uint64_t compSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint16_t flags = 0;      // bit 0: encrypted
    uint16_t method = 0;     // 0 stored, 8 deflate
    uint8_t hostSystem = 0;  // 3: Unix (the external attributes then hold a mode)
    uint32_t externalAttributes = 0;
};

struct ZipDirectory {
    enum class Status { Ok, NotAZip, Refused };
    Status status = Status::NotAZip;
    std::string reason;  // why it is not Ok, for the log
    std::vector<ZipDirEntry> entries;
};

ZipDirectory ReadZipDirectory(int fd, uint64_t maxEntries);

}  // namespace orvella
