#pragma once
// Read-only view of a zip archive held in memory (libzip). Internal to the bundle reader.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetObject.h"

struct zip;

namespace engine::detail {

class ZipArchive {
public:
    // Entries larger than this are refused, so that a crafted archive cannot make a reader
    // allocate without bound.
    static constexpr uint64_t MAX_ENTRY_SIZE = 512ull << 20;

    // Takes the archive's bytes; answers none (with a reason) when they are not a readable zip.
    static std::unique_ptr<ZipArchive> Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                            std::string* error);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Contains(std::string_view entry) const;
    // Inflates one entry and checks its size and CRC.
    bool Read(std::string_view entry, AssetBytes& out, std::string* error) const;

private:
    ZipArchive() = default;
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
    ::zip* _zip = nullptr;
};

}  // namespace engine::detail
