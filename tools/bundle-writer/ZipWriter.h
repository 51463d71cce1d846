#pragma once
// A small deterministic zip writer: the same entries give the same bytes. Entries are written in
// the order added (callers sort them), with a fixed timestamp and no extra fields. Deflated with
// zlib at level 9 when that saves at least an eighth, else stored. No zip64: an archive or
// entry over 4 GiB is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

class ZipWriter {
public:
    // Adds one file entry. Fails (with a message in error) for an unsafe or duplicate path or an
    // entry too big for a plain zip.
    bool Add(std::string_view path, const std::vector<uint8_t>& bytes, std::string* error);
    bool Add(std::string_view path, std::string_view bytes, std::string* error);

    // The finished archive. The writer can be finished more than once.
    std::vector<uint8_t> Finish() const;

    size_t EntryCount() const { return _entries.size(); }

private:
    struct Entry {
        std::string path;
        uint32_t crc = 0;
        uint32_t rawSize = 0;
        uint16_t method = 0;  // 0 stored, 8 deflated
        std::vector<uint8_t> data;
    };
    std::vector<Entry> _entries;
    uint64_t _totalSize = 0;  // an upper bound of the archive size so far
};

}  // namespace orvella
