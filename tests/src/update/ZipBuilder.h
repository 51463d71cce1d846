// Writes zip archives byte by byte for tests, including the hostile kinds no zip tool makes:
// names with "..", absolute names, links, sizes that lie and extreme compression ratios.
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
    };

    ZipBuilder& Add(Entry entry) {
        _entries.push_back(std::move(entry));
        return *this;
    }
    ZipBuilder& File(std::string name, std::string data) {
        return Add({std::move(name), std::move(data)});
    }
    std::string Bytes() const;
    void Write(const std::string& path) const;

private:
    std::vector<Entry> _entries;
};

}  // namespace orvella::testing
