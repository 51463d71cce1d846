/*
 * Steps through a PNG by its chunk lengths, without inflating image data or checking CRCs. ScanPng
 * and WithoutEmptyIdat share one walker, which hands each whole chunk to a callback: the first
 * gathers the layout, the second rebuilds the file. The walker skips the signature unseen, so
 * ScanPng tests it first and WithoutEmptyIdat relies on its caller for that.
 */
#include "engine/assets/PngScan.h"

#include <cstring>

namespace engine {

namespace {

constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t CHUNK_OVERHEAD = 12;  // length, type, CRC

// Big-endian: 00 00 01 00 gives 256. Widening before the shift keeps a high top byte out of an
// int's sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0:
            return 1;  // grey
        case 2:
            return 3;  // RGB
        case 3:
            return 1;  // palette index
        case 4:
            return 2;  // grey and alpha
        case 6:
            return 4;  // RGBA
        default:
            return 0;
    }
}

// Calls visit(type, offset of the chunk, data length) for each whole chunk after the
// signature; false when a chunk runs past the end. Stops after IEND.
template <typename Visit>
bool WalkChunks(std::span<const std::uint8_t> bytes, Visit visit) {
    std::size_t pos = sizeof SIGNATURE;
    while (pos + CHUNK_OVERHEAD <= bytes.size()) {
        const std::uint32_t length = ReadU32(bytes.data() + pos);
        // The loop condition keeps this subtraction from wrapping. In a 20-byte file, pos 8 leaves
        // 20 - 8 - 12 = 0, so only an empty chunk fits.
        if (length > bytes.size() - pos - CHUNK_OVERHEAD) {
            return false;
        }
        const char* type = reinterpret_cast<const char*>(bytes.data() + pos + 4);
        visit(type, pos, length);
        if (std::memcmp(type, "IEND", 4) == 0) {
            return true;
        }
        pos += CHUNK_OVERHEAD + length;
    }
    return true;  // cut short after a whole chunk: the decoder says what is missing
}

}  // namespace

std::uint64_t PngLayout::MinimumInflatedBytes() const {
    // A 10 x 3 picture of 1-bit grey has 30 bits, so (30 + 7) / 8 = 4 bytes. Padding each row to
    // whole bytes is left out too.
    const std::uint64_t bits = static_cast<std::uint64_t>(width) * height * channels * bitDepth;
    return (bits + 7) / 8;
}

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof SIGNATURE &&
           std::memcmp(bytes.data(), SIGNATURE, sizeof SIGNATURE) == 0;
}

std::optional<PngLayout> ScanPng(std::span<const std::uint8_t> bytes, std::string& why) {
    if (!IsPng(bytes)) {
        why = "not a PNG file";
        return std::nullopt;
    }
    PngLayout layout;
    bool first = true;
    bool headerOk = false;
    bool dataSeen = false;
    const bool whole = WalkChunks(bytes, [&](const char* type, std::size_t at, std::uint32_t n) {
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (first) {
            first = false;
            if (isHeader && n == 13) {
                const std::uint8_t* h = bytes.data() + at + 8;
                layout.width = ReadU32(h);
                layout.height = ReadU32(h + 4);
                layout.bitDepth = h[8];
                layout.channels = ChannelsOf(h[9]);
                headerOk = layout.channels != 0;
            }
            return;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // Lengths 0, 500 set the flag; 500, 0 do not.
            if (n == 0 && !dataSeen) {
                layout.bEmptyLeadingIdat = true;
            }
            dataSeen = dataSeen || n != 0;
            layout.idatBytes += n;
        }
    });
    // Tested before whole: if the very first chunk overruns, the callback never ran and this is
    // the reason given.
    if (!headerOk) {
        why = "no valid IHDR chunk first";
        return std::nullopt;
    }
    if (!whole) {
        why = "a chunk runs past the end of the file";
        return std::nullopt;
    }
    if (layout.idatBytes == 0) {
        why = "no image data";
        return std::nullopt;
    }
    return layout;
}

std::vector<std::uint8_t> WithoutEmptyIdat(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + sizeof SIGNATURE);
    std::size_t end = sizeof SIGNATURE;
    WalkChunks(bytes, [&](const char* type, std::size_t at, std::uint32_t n) {
        // Moves past dropped chunks too, or the tail copy below would bring back an empty IDAT
        // that came last.
        end = at + CHUNK_OVERHEAD + n;
        if (n == 0 && std::memcmp(type, "IDAT", 4) == 0) {
            return;
        }
        out.insert(out.end(), bytes.begin() + at, bytes.begin() + end);
    });
    out.insert(out.end(), bytes.begin() + end, bytes.end());  // a partial chunk at the end
    return out;
}

}  // namespace engine
