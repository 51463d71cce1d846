/*
 * Stores pixels as one tightly packed array of four bytes each, which the accessors index by row
 * and column after a bounds check.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>

namespace engine {

Image::Image(int width, int height, Rgba8 fill) {
    if (width <= 0 || height <= 0) {
        return;
    }
    _width = width;
    _height = height;
    // Widening to size_t before multiplying keeps large dimensions from overflowing int.
    _pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        _pixels[i] = fill.r;
        _pixels[i + 1] = fill.g;
        _pixels[i + 2] = fill.b;
        _pixels[i + 3] = fill.a;
    }
}

Rgba8 Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return {};
    }
    // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 colour) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return;
    }
    uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

void Image::FlipVertically() {
    const size_t row = static_cast<size_t>(_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows inwards from both ends: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays. An
    // empty image skips the loop.
    for (int top = 0, bottom = _height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = &_pixels[top * row];
        uint8_t* b = &_pixels[bottom * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

}  // namespace engine
