// A walk over a PNG file's chunks before any decoder allocates for it: the header's size and
// format, how much compressed image data there is, and the one structural fault stb's reader
// mishandles (an empty IDAT chunk before the first with data, which it copies through a null
// pointer). Only lengths and order are checked here; the decoder checks the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int channels = 0;           // samples per pixel in the file (a palette index counts as one)
    std::size_t idatBytes = 0;  // compressed image data over all IDAT chunks
    bool bEmptyLeadingIdat = false;

    // The fewest bytes the image data must inflate to: every sample of every pixel, without the
    // per-row filter bytes (so it holds for interlaced files too).
    std::uint64_t MinimumInflatedBytes() const;
};

bool IsPng(std::span<const std::uint8_t> bytes);

// The layout of a PNG, or nothing with the reason in why: no IHDR first, a chunk running past
// the end, no image data.
std::optional<PngLayout> ScanPng(std::span<const std::uint8_t> bytes, std::string& why);

// A copy of the file without its empty IDAT chunks (the image data is unchanged).
std::vector<std::uint8_t> WithoutEmptyIdat(std::span<const std::uint8_t> bytes);

}  // namespace engine
