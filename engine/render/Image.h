// A CPU image in 8-bit RGBA, rows stored top to bottom (the order image files use). Read-back
// returns one, the encoders take one, and textures are uploaded from one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

class Image {
public:
    Image() = default;
    // A width × height image filled with `fill`; negative sizes give an empty image.
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }

    // Row y counts from the top. Out-of-range reads give transparent black; writes are ignored.
    Rgba8 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 colour);

    uint8_t* Data() { return _pixels.data(); }
    const uint8_t* Data() const { return _pixels.data(); }
    size_t ByteSize() const { return _pixels.size(); }

    void FlipVertically();

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

}  // namespace engine
