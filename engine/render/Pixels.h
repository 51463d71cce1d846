// Pixel access on CPU textures (engine/assets Texture, rows top to bottom): read-back results
// and pictures made in code are Textures, so they can be drawn (RawImage), encoded and probed.
#pragma once

#include <cstdint>

#include "engine/assets/Texture.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// A width × height Rgba8 texture filled with `fill`.
TexturePtr MakeRgbaTexture(int width, int height, Rgba8 fill = {});

// Row y counts from the top. Alpha8 texels read as white with that alpha. Out of range reads
// give transparent black; out-of-range writes are ignored. SetPixel marks the texel dirty.
Rgba8 GetPixel(const Texture& texture, int x, int y);
void SetPixel(Texture& texture, int x, int y, Rgba8 colour);

}  // namespace engine
