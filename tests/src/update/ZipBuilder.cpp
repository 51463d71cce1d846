/*
 * Builds a ZIP archive in memory from a list of entries and writes it to disk on request. Bytes
 * makes one pass over the entries, appending local headers and payloads to the output while
 * collecting the matching central directory records in a second string. That string goes in after
 * the last payload, followed by the optional zip64 records and the end record, since those need
 * its final size and offset.
 */
#include "tests/src/update/ZipBuilder.h"

#include <fstream>

#include <zlib.h>

namespace orvella::testing {

namespace {

// Low byte first, as ZIP requires; bits above the low 16 are dropped. Through put32, 0x04034b50
// comes out as 50 4b 03 04.
void put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void put64(std::string& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

std::string rawDeflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give a bare deflate stream without zlib header or checksum, the form
    // ZIP stores.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that the single Z_FINISH call can complete; the string is cut to
    // total_out afterwards.
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Central directory record, made by Unix so that the mode counts.
void putCentral(std::string& central, const ZipBuilder::Entry& e, uint16_t method, uint32_t crc,
                uint32_t compSize, uint32_t size, uint32_t offset) {
    put32(central, 0x02014b50);
    put16(central, (3u << 8) | 20);
    put16(central, 20);
    put16(central, 0x0800);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x21);
    put32(central, crc);
    put32(central, compSize);
    put32(central, size);
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    // The Unix mode sits in the upper 16 bits of the external attributes: 0x81a4 becomes
    // 0x81a40000.
    put32(central, e.unixMode << 16);
    put32(central, offset);
    central += e.name;
}

}  // namespace

std::string ZipBuilder::Bytes() const {
    std::string out;
    std::string central;
    struct Written {
        uint32_t crc, compSize, size, offset;
        uint16_t method;
    };
    std::vector<Written> written;
    for (const Entry& e : _entries) {
        if (e.aliasOf) {
            // An alias adds no local data: its record has its own name and mode but points at the
            // earlier entry's bytes. The index must name an entry already processed, otherwise
            // at() throws.
            Written w = written.at(*e.aliasOf);
            // Aliases are recorded too, keeping indexes here equal to those in _entries.
            written.push_back(w);
            putCentral(central, e, w.method, w.crc, w.compSize, w.size, w.offset);
            continue;
        }
        std::string payload = e.bDeflate ? rawDeflate(e.data) : e.data;
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                   static_cast<uInt>(e.data.size())));
        // An announced size replaces only the uncompressed size in both headers; checksum and
        // compressed size still follow the real data.
        uint32_t size = e.announcedSize.value_or(static_cast<uint32_t>(e.data.size()));
        uint32_t offset = static_cast<uint32_t>(out.size());
        uint16_t method = e.bDeflate ? 8 : 0;
        written.push_back({crc, static_cast<uint32_t>(payload.size()), size, offset, method});
        // Local header.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // UTF-8 names
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(payload.size()));
        put32(out, size);
        put16(out, static_cast<uint32_t>(e.name.size()));
        put16(out, 0);
        out += e.name;
        out += payload;
        putCentral(central, e, method, crc, static_cast<uint32_t>(payload.size()), size, offset);
    }
    uint64_t centralOffset = out.size();
    out += central;
    const bool zip64 = _bZip64 || _entries.size() > 0xffff;
    if (zip64) {
        uint64_t recordOffset = out.size();
        put32(out, 0x06064b50);
        // 2 + 2 + 4 + 4 + 4 * 8 = 44, leaving out the signature and this field.
        put64(out, 44);  // size of the rest of the record
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, _entries.size());
        put64(out, _entries.size());
        put64(out, central.size());
        put64(out, centralOffset);
        put32(out, 0x07064b50);  // locator
        put32(out, 0);
        put64(out, recordOffset);
        put32(out, 1);
    }
    // 0xffff sends readers to the zip64 record for the real count.
    const uint32_t count = zip64 ? 0xffff : static_cast<uint32_t>(_entries.size());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, static_cast<uint32_t>(centralOffset));
    put16(out, 0);
    return out;
}

void ZipBuilder::Write(const std::string& path) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Bytes();
}

}  // namespace orvella::testing
