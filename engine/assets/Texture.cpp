/*
 * Holds a picture's pixels and tracks which part of them changed. The methods here that alter
 * pixels end in MarkDirty, which raises the version and grows one dirty rectangle.
 */
#include "engine/assets/Texture.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

Texture::Texture(int width, int height, PixelFormat format) : _format(format) {
    Resize(width, height);
}

Texture::Texture(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels)
    : _format(format) {
    const std::size_t expected =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * height * BytesPerPixel() : 0;
    // A zero or negative size also ends here, leaving the texture empty at its initial version.
    if (expected == 0 || pixels.size() != expected) {
        Log::Warn("TEXTURE: {}x{} needs {} bytes, got {}", width, height, expected, pixels.size());
        return;
    }
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    MarkDirty();
}

void Texture::Resize(int width, int height) {
    _width = std::max(width, 0);
    _height = std::max(height, 0);
    _pixels.assign(static_cast<std::size_t>(_width) * _height * BytesPerPixel(), 0);
    MarkDirty();
}

void Texture::WritePixels(int x, int y, int srcWidth, int srcHeight,
                          std::span<const std::uint8_t> src) {
    const int bpp = BytesPerPixel();
    if (srcWidth <= 0 || srcHeight <= 0 ||
        src.size() < static_cast<std::size_t>(srcWidth) * srcHeight * bpp) {
        return;
    }
    // Clips to the texture. With x = -2 and srcWidth = 4 on a texture 8 wide, x0 is 0 and x1 is 2;
    // the copy then starts x0 - x = 2 pixels into each source row.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + srcWidth, _width);
    const int y1 = std::min(y + srcHeight, _height);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    for (int row = y0; row < y1; ++row) {
        const std::uint8_t* from =
            src.data() + (static_cast<std::size_t>(row - y) * srcWidth + (x0 - x)) * bpp;
        std::uint8_t* to = _pixels.data() + (static_cast<std::size_t>(row) * _width + x0) * bpp;
        std::memcpy(to, from, static_cast<std::size_t>(x1 - x0) * bpp);
    }
    MarkDirty({x0, y0, x1 - x0, y1 - y0});
}

void Texture::MarkDirty() { MarkDirty({0, 0, _width, _height}); }

void Texture::MarkDirty(const PixelRect& rect) {
    // Raised even for an empty rectangle.
    ++_version;
    if (rect.Empty()) {
        return;
    }
    // Taken as it is, since merging with an empty rectangle at (0, 0) would stretch the area to
    // the origin.
    if (_dirty.Empty()) {
        _dirty = rect;
        return;
    }
    const int x0 = std::min(_dirty.x, rect.x);
    const int y0 = std::min(_dirty.y, rect.y);
    const int x1 = std::max(_dirty.x + _dirty.width, rect.x + rect.width);
    const int y1 = std::max(_dirty.y + _dirty.height, rect.y + rect.height);
    // The bounding box of both: {0, 0, 2, 2} and {6, 6, 2, 2} give {0, 0, 8, 8}, unchanged pixels
    // included.
    _dirty = {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
