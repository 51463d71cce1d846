// Writes zip archives byte by byte for tests, including the hostile kinds no zip tool makes:
// names with "..", absolute names, links, sizes that lie, extreme compression ratios, entries
// whose data overlaps another's and duplicate names. More than 65,535 entries get zip64 end
// records, as zip tools write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvella::testing {

class ZipBuilder {
public:
    struct Entry {
        Entry(std::string n, std::string d, bool deflate = true, uint32_t mode = 0100644,
              std::optional<uint32_t> announced = std::nullopt)
            : name(std::move(n)),
              data(std::move(d)),
              bDeflate(deflate),
              unixMode(mode),
              announcedSize(announced) {}
        std::string name;
        std::string data;
        bool bDeflate = true;
        uint32_t unixMode = 0100644;            // 0120777 makes a link, 040755 a folder
        std::optional<uint32_t> announcedSize;  // lie about the inflated size
        std::optional<size_t> aliasOf;          // no data of its own: see Alias()
    };

    ZipBuilder& Add(Entry entry) {
        _entries.push_back(std::move(entry));
        return *this;
    }
    ZipBuilder& File(std::string name, std::string data) {
        return Add({std::move(name), std::move(data)});
    }
    // A directory record named `name` that points at the data of the entry added `target`-th
    // (from 0): the overlapping entries of a "better zip bomb".
    ZipBuilder& Alias(std::string name, size_t target) {
        Entry entry{std::move(name), ""};
        entry.aliasOf = target;
        return Add(std::move(entry));
    }
    // zip64 end records whatever the number of entries.
    ZipBuilder& Zip64() {
        _bZip64 = true;
        return *this;
    }
    std::string Bytes() const;
    void Write(const std::string& path) const;

private:
    std::vector<Entry> _entries;
    bool _bZip64 = false;
};

}  // namespace orvella::testing
