/*
 * Builds a plain zip archive in memory. Add checks an entry against the limits of the format,
 * compresses it if that pays, and keeps it; Finish then writes every entry with its local header,
 * the central directory and the end record. Since Add enforces the limits, Finish can narrow sizes
 * and counts to 16 and 32 bits without checking again.
 */
#include "tools/bundle-writer/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/bundle/BundleFormat.h"

namespace orvella {

namespace {

// 1980-01-01 00:00:00, the earliest time a zip entry can hold.
constexpr uint16_t DOS_TIME = 0;
// The date packs years since 1980 from bit 9, the month from bit 5 and the day in the low five
// bits: 0, 1 and 1 give 33.
constexpr uint16_t DOS_DATE = (0 << 9) | (1 << 5) | 1;
constexpr uint64_t MAX_PLAIN_ZIP = std::numeric_limits<uint32_t>::max();

// Zip numbers are little-endian whatever the machine: 0x0800 is written as 00 08.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    z_stream zs{};
    // Negative window bits: raw deflate, as zip entries hold it.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // With room for the worst case, a single deflate call with Z_FINISH can complete the stream;
    // the buffer is cut to the real length afterwards.
    out.resize(deflateBound(&zs, static_cast<uLong>(size)));
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    // Runs before the result is judged, so zlib's memory is freed on failure too.
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

}  // namespace

bool ZipWriter::Add(std::string_view path, std::string_view bytes, std::string* error) {
    return Add(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

bool ZipWriter::Add(std::string_view path, const std::vector<uint8_t>& bytes, std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    if (!engine::IsSafeEntryPath(path))
        return fail("unsafe zip entry path '" + std::string(path) + "'");
    // The headers hold the path length in 16 bits.
    if (path.size() > 0xFFFF) return fail("zip entry path too long");
    if (std::any_of(_entries.begin(), _entries.end(),
                    [&](const Entry& e) { return e.path == path; })) {
        return fail("duplicate zip entry '" + std::string(path) + "'");
    }
    if (bytes.size() >= MAX_PLAIN_ZIP) return fail("zip entry '" + std::string(path) + "' too big");
    // The end record counts entries in 16 bits, so 65535 is the highest number accepted.
    if (_entries.size() >= 0xFFFF) return fail("too many zip entries");

    Entry entry;
    entry.path = std::string(path);
    entry.rawSize = static_cast<uint32_t>(bytes.size());
    // The checksum covers the original bytes, not the deflated ones, as the zip format requires.
    entry.crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
    std::vector<uint8_t> deflated;
    // Deflating must save at least an eighth to be worth inflating on every load: pictures,
    // sounds and vertex data are stored, text and JSON shrink well and are deflated.
    if (!bytes.empty() && Deflate(bytes.data(), bytes.size(), deflated) &&
        deflated.size() <= bytes.size() - bytes.size() / 8) {
        // Example: 800 bytes are kept deflated only at 700 bytes or fewer. A failed Deflate is no
        // error, as the entry is then stored.
        entry.method = 8;
        entry.data = std::move(deflated);
    } else {
        entry.method = 0;
        entry.data = bytes;
    }
    // The path is written twice, and the fixed headers take 30 + 46 = 76 bytes. The 128 allowed
    // here leave 52 spare, so even a single entry covers the 22-byte end record.
    _totalSize += entry.data.size() + 2 * entry.path.size() + 128;
    if (_totalSize >= MAX_PLAIN_ZIP) return fail("zip archive too big");
    _entries.push_back(std::move(entry));
    return true;
}

std::vector<uint8_t> ZipWriter::Finish() const {
    std::vector<uint8_t> out;
    std::vector<uint32_t> offsets;
    for (const Entry& e : _entries) {
        // Taken before the local header is written, since the central directory must point to the
        // header's start.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Put32(out, 0x04034b50);
        Put16(out, 20);      // version needed: 2.0
        Put16(out, 0x0800);  // names are UTF-8
        Put16(out, e.method);
        Put16(out, DOS_TIME);
        Put16(out, DOS_DATE);
        Put32(out, e.crc);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, e.rawSize);
        Put16(out, static_cast<uint16_t>(e.path.size()));
        Put16(out, 0);
        out.insert(out.end(), e.path.begin(), e.path.end());
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    uint32_t cdStart = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Entry& e = _entries[i];
        Put32(out, 0x02014b50);
        // The Unix mark in the high byte tells readers that the external attributes carry a Unix
        // file mode.
        Put16(out, (3 << 8) | 20);  // made by: Unix, 2.0
        Put16(out, 20);
        Put16(out, 0x0800);
        Put16(out, e.method);
        Put16(out, DOS_TIME);
        Put16(out, DOS_DATE);
        Put32(out, e.crc);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, e.rawSize);
        Put16(out, static_cast<uint16_t>(e.path.size()));
        Put16(out, 0);               // extra
        Put16(out, 0);               // comment
        Put16(out, 0);               // disk
        Put16(out, 0);               // internal attributes
        Put32(out, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
        Put32(out, offsets[i]);
        out.insert(out.end(), e.path.begin(), e.path.end());
    }
    // Measured before the end record is appended, otherwise that record would count as part of the
    // directory.
    uint32_t cdSize = static_cast<uint32_t>(out.size()) - cdStart;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Written twice: the entries on this disk and the entries in total, which are equal in a
    // one-part archive.
    Put16(out, static_cast<uint16_t>(_entries.size()));
    Put16(out, static_cast<uint16_t>(_entries.size()));
    Put32(out, cdSize);
    Put32(out, cdStart);
    Put16(out, 0);
    return out;
}

}  // namespace orvella
