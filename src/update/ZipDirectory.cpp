/*
 * Turns the end records and central directory of a zip file into a list of entries with checked
 * byte ranges. ReadZipDirectory drives it: findEnd searches the file's tail for the directory's
 * bounds, RangeReader walks the records through one buffer, and applyZip64 fills in the 64-bit
 * values. A second pass reads each local header to place the data, and a last one sorts the
 * entries by offset to find overlaps. Reads go through pread, so the descriptor's own position
 * stays where it was.
 */
#include "src/update/ZipDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace orvella {

namespace {

// The signatures are written as le32 returns them: the file's bytes 50 4b 03 04 read as
// 0x04034b50.
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50;
constexpr uint32_t CENTRAL_SIGNATURE = 0x02014b50;
constexpr uint32_t END_SIGNATURE = 0x06054b50;
constexpr uint32_t ZIP64_END_SIGNATURE = 0x06064b50;
constexpr uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
constexpr size_t END_SIZE = 22;
constexpr size_t ZIP64_LOCATOR_SIZE = 20;
constexpr size_t ZIP64_END_SIZE = 56;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t LOCAL_SIZE = 30;
// The comment length is a 16-bit field, so an end record starts at most 22 + 65535 = 65557 bytes
// before the end of the file.
constexpr size_t MAX_COMMENT = 0xffff;

// Bytes are put together one by one, so neither alignment nor the host's byte order matters: 34 12
// gives 0x1234.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    // Without the cast the upper half would be shifted as a signed int, which overflows from
    // 0x8000 up.
    return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16);
}
uint64_t le64(const unsigned char* p) {
    return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

// All or nothing: short reads are continued, and meeting the end of the file before size bytes are
// in counts as failure.
bool readAt(int fd, uint64_t offset, void* out, size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n <= 0) {
            return false;
        }
        bytes += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Sequential reads of a byte range through one fixed buffer, so that a directory of any size
// costs the same memory to walk.
class RangeReader {
public:
    RangeReader(int fd, uint64_t begin, uint64_t end) : _fd(fd), _pos(begin), _end(end) {}

    bool Read(void* out, size_t size) {
        auto* bytes = static_cast<unsigned char*>(out);
        while (size > 0) {
            if (_have == _used && !fill()) {
                return false;
            }
            size_t take = std::min(size, _have - _used);
            std::memcpy(bytes, _buffer.data() + _used, take);
            _used += take;
            bytes += take;
            size -= take;
        }
        return true;
    }
    // Uses up the buffered bytes first, then moves the file position without reading. With 10
    // bytes buffered, a skip of 25 empties the buffer and adds 15 to _pos; the next Read refills
    // from there.
    bool Skip(size_t size) {
        size_t inBuffer = std::min(size, _have - _used);
        _used += inBuffer;
        size -= inBuffer;
        if (size > _end - _pos) {
            return false;
        }
        _pos += size;
        return true;
    }

private:
    // Overwrites the buffer, so it may run only when that is used up. It stops at _end: a Read
    // that wants more than the range holds ends here with size 0 and fails.
    bool fill() {
        size_t size = static_cast<size_t>(std::min<uint64_t>(_buffer.size(), _end - _pos));
        if (size == 0 || !readAt(_fd, _pos, _buffer.data(), size)) {
            return false;
        }
        _pos += size;
        _have = size;
        _used = 0;
        return true;
    }

    int _fd;
    // File offset of the next fill, not of the next byte handed out; the unread bytes are those
    // from _used up to _have. It must not pass _end, since _end - _pos is unsigned.
    uint64_t _pos;
    uint64_t _end;
    std::array<unsigned char, 64 * 1024> _buffer{};
    size_t _have = 0;
    size_t _used = 0;
};

struct EndRecord {
    uint64_t entries = 0;
    uint64_t directoryOffset = 0;
    uint64_t directorySize = 0;
    uint64_t directoryLimit = 0;  // where the end records begin: the directory ends before
};

ZipDirectory fail(ZipDirectory::Status status, std::string reason) {
    ZipDirectory out;
    out.status = status;
    out.reason = std::move(reason);
    return out;
}

// The last end record of the file whose comment fits in the file.
bool findEnd(int fd, uint64_t fileSize, EndRecord& end, std::string& reason) {
    if (fileSize < END_SIZE) {
        reason = "too short for a zip archive";
        return false;
    }
    size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize, END_SIZE + MAX_COMMENT));
    std::vector<unsigned char> tail(tailSize);
    uint64_t tailStart = fileSize - tailSize;
    if (!readAt(fd, tailStart, tail.data(), tailSize)) {
        reason = "unreadable";
        return false;
    }
    // Walks backwards so that the last fitting record wins. The + 1 makes up for the decrement in
    // the test: a tail of 100 bytes is tried from position 78 down to 0.
    for (size_t pos = tailSize - END_SIZE + 1; pos-- > 0;) {
        const unsigned char* p = tail.data() + pos;
        if (le32(p) != END_SIGNATURE || pos + END_SIZE + le16(p + 20) > tailSize) {
            continue;
        }
        if (le16(p + 4) != 0 || le16(p + 6) != 0 || le16(p + 8) != le16(p + 10)) {
            reason = "split over several disks";
            return false;
        }
        end.entries = le16(p + 10);
        end.directorySize = le32(p + 12);
        end.directoryOffset = le32(p + 16);
        end.directoryLimit = tailStart + pos;
        // A field at its maximum means that the real value may stand in a zip64 end record, found
        // through the locator right before this record.
        const bool zip64 = end.entries == 0xffff || end.directorySize == 0xffffffff ||
                           end.directoryOffset == 0xffffffff;
        if (!zip64) {
            return true;
        }
        unsigned char locator[ZIP64_LOCATOR_SIZE];
        unsigned char record[ZIP64_END_SIZE];
        if (end.directoryLimit < ZIP64_LOCATOR_SIZE ||
            !readAt(fd, end.directoryLimit - ZIP64_LOCATOR_SIZE, locator, sizeof locator) ||
            le32(locator) != ZIP64_LOCATOR_SIGNATURE) {
            return true;  // a zip32 archive whose counts happen to be at their maximum
        }
        uint64_t recordOffset = le64(locator + 8);
        // The zip64 record has to lie ahead of the locator, so 20 + 56 = 76 bytes must fit before
        // the end record. Testing that first keeps the subtraction in the next condition from
        // wrapping below zero.
        if (end.directoryLimit < ZIP64_LOCATOR_SIZE + ZIP64_END_SIZE ||
            recordOffset > end.directoryLimit - ZIP64_LOCATOR_SIZE - ZIP64_END_SIZE ||
            !readAt(fd, recordOffset, record, sizeof record) ||
            le32(record) != ZIP64_END_SIGNATURE || le32(locator + 4) != 0 ||
            le32(locator + 16) > 1 || le32(record + 16) != 0 || le32(record + 20) != 0 ||
            le64(record + 24) != le64(record + 32)) {
            reason = "a damaged or split zip64 end record";
            return false;
        }
        end.entries = le64(record + 32);
        end.directorySize = le64(record + 40);
        end.directoryOffset = le64(record + 48);
        // The directory now has to end before the zip64 record, which is a tighter bound than the
        // plain end record.
        end.directoryLimit = recordOffset;
        return true;
    }
    reason = "no end of central directory record";
    return false;
}

// Replaces the 32-bit fields that say "see zip64" by the zip64 extra field's values.
bool applyZip64(const unsigned char* extra, size_t size, bool needSize, bool needComp,
                bool needOffset, ZipDirEntry& entry) {
    // The extra field is a chain of blocks, each a 2-byte id, a 2-byte length and the data; a
    // foreign block of length 5 is stepped over as 9 bytes.
    while (size >= 4) {
        uint16_t id = le16(extra);
        uint16_t length = le16(extra + 2);
        if (length > size - 4) {
            return false;
        }
        if (id == 0x0001) {
            const unsigned char* p = extra + 4;
            size_t left = length;
            auto take = [&](uint64_t& field) {
                if (left < 8) return false;
                field = le64(p);
                p += 8;
                left -= 8;
                return true;
            };
            // The block carries values just for the fields that need them, in this fixed order. If
            // only the offset is needed, the first 8 bytes are the offset, so reordering the calls
            // would mix up the values.
            return (!needSize || take(entry.size)) && (!needComp || take(entry.compSize)) &&
                   (!needOffset || take(entry.headerOffset));
        }
        extra += 4 + length;
        size -= 4 + length;
    }
    // Without a zip64 block the entry is good only if none of its fields asked for one.
    return !needSize && !needComp && !needOffset;
}

}  // namespace

// Borrows fd and leaves it open. Entries come back in directory order; a failure returns a fresh
// result with a reason and no entries, even if some were already read.
ZipDirectory ReadZipDirectory(int fd, uint64_t maxEntries) {
    using Status = ZipDirectory::Status;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return fail(Status::NotAZip, "not a regular file");
    }
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    EndRecord end;
    std::string reason;
    if (!findEnd(fd, fileSize, end, reason)) {
        return fail(Status::NotAZip, reason);
    }
    // Compared by subtraction, because zip64 values can be so large that offset + size would wrap
    // around and look small.
    if (end.directoryOffset > end.directoryLimit ||
        end.directorySize > end.directoryLimit - end.directoryOffset) {
        return fail(Status::NotAZip, "the central directory lies outside the file");
    }
    if (end.entries > maxEntries) {
        return fail(Status::Refused, std::to_string(end.entries) + " entries");
    }
    // Every record takes at least its fixed part: a count the directory cannot hold is a lie.
    if (end.entries > end.directorySize / CENTRAL_SIZE) {
        return fail(Status::NotAZip, "more entries announced than the directory holds");
    }

    ZipDirectory out;
    // Memory is reserved only after both count checks, so a wrong count cannot ask for more than
    // maxEntries, nor for more than one entry per 46 bytes of directory.
    out.entries.reserve(static_cast<size_t>(end.entries));
    RangeReader reader(fd, end.directoryOffset, end.directoryOffset + end.directorySize);
    std::vector<unsigned char> extra;
    for (uint64_t i = 0; i < end.entries; ++i) {
        unsigned char h[CENTRAL_SIZE];
        if (!reader.Read(h, sizeof h) || le32(h) != CENTRAL_SIGNATURE) {
            return fail(Status::NotAZip, "a damaged central directory record");
        }
        ZipDirEntry entry;
        // The high byte names the system that made the entry, the low byte a version: 0x031e gives
        // 3, Unix.
        entry.hostSystem = static_cast<uint8_t>(le16(h + 4) >> 8);
        entry.flags = le16(h + 8);
        entry.method = le16(h + 10);
        entry.crc = le32(h + 16);
        entry.compSize = le32(h + 20);
        entry.size = le32(h + 24);
        const uint16_t nameLength = le16(h + 28);
        const uint16_t extraLength = le16(h + 30);
        const uint16_t commentLength = le16(h + 32);
        const uint16_t disk = le16(h + 34);
        entry.externalAttributes = le32(h + 38);
        entry.headerOffset = le32(h + 42);
        entry.name.resize(nameLength);
        extra.resize(extraLength);
        if (!reader.Read(entry.name.data(), nameLength) ||
            !reader.Read(extra.data(), extraLength) || !reader.Skip(commentLength)) {
            return fail(Status::NotAZip, "a central directory record runs past the directory");
        }
        // What is needed is worked out from the 32-bit values before applyZip64 overwrites them.
        if (!applyZip64(extra.data(), extra.size(), entry.size == 0xffffffff,
                        entry.compSize == 0xffffffff, entry.headerOffset == 0xffffffff, entry)) {
            return fail(Status::NotAZip, "entry '" + entry.name + "' lacks its zip64 sizes");
        }
        if (disk != 0 && disk != 0xffff) {
            return fail(Status::NotAZip, "split over several disks");
        }
        out.entries.push_back(std::move(entry));
    }

    // Where each entry's data begins, from its local header.
    for (ZipDirEntry& entry : out.entries) {
        unsigned char h[LOCAL_SIZE];
        if (entry.headerOffset > end.directoryOffset ||
            end.directoryOffset - entry.headerOffset < LOCAL_SIZE ||
            !readAt(fd, entry.headerOffset, h, sizeof h) || le32(h) != LOCAL_SIGNATURE) {
            return fail(Status::NotAZip, "entry '" + entry.name + "' has no local header");
        }
        // The lengths come from the local header, whose extra field may differ from the
        // directory's. A header at 100 with an 8-byte name and 4 extra bytes puts the data at 100
        // + 30 + 8 + 4 = 142.
        entry.dataOffset = entry.headerOffset + LOCAL_SIZE + le16(h + 26) + le16(h + 28);
        if (entry.dataOffset > end.directoryOffset ||
            entry.compSize > end.directoryOffset - entry.dataOffset) {
            return fail(Status::NotAZip,
                        "the data of entry '" + entry.name + "' runs past the end of the entries");
        }
    }

    // Entries must not share bytes: from the first byte of a local header to the last byte of
    // its data, each entry owns its range alone.
    std::vector<uint32_t> order(out.entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return out.entries[a].headerOffset < out.entries[b].headerOffset;
    });
    // Neighbours are enough: if each entry starts at or after the end of the one before, none can
    // reach a later one. With 60 bytes of data at 40, the next header may start at 100 but not at
    // 99.
    for (size_t i = 1; i < order.size(); ++i) {
        const ZipDirEntry& before = out.entries[order[i - 1]];
        const ZipDirEntry& after = out.entries[order[i]];
        if (after.headerOffset < before.dataOffset + before.compSize) {
            return fail(Status::Refused, "entries '" + before.name + "' and '" + after.name +
                                             "' overlap in the archive");
        }
    }
    // The status starts out as NotAZip and becomes Ok only here, after the last check.
    out.status = Status::Ok;
    return out;
}

}  // namespace orvella
