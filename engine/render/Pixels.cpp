/*
 * Creates filled RGBA textures and reads or writes single texels, hiding the difference between
 * four-byte Rgba8 and one-byte Alpha8 storage.
 */
#include "engine/render/Pixels.h"

namespace engine {

TexturePtr MakeRgbaTexture(int width, int height, Rgba8 fill) {
    auto texture = std::make_shared<Texture>(width, height, PixelFormat::Rgba8);
    std::span<uint8_t> pixels = texture->MutablePixels();
    // The i + 3 bound means only whole texels are written, and an empty texture skips the loop.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
    texture->MarkDirty();
    return texture;
}

Rgba8 GetPixel(const Texture& texture, int x, int y) {
    if (x < 0 || y < 0 || x >= texture.Width() || y >= texture.Height()) {
        return {};
    }
    // Texel index, not byte offset: in a texture 10 wide, (3, 2) is texel 23, which is byte 23 in
    // Alpha8 and byte 92 in Rgba8.
    const size_t index = static_cast<size_t>(y) * texture.Width() + x;
    const std::span<const uint8_t> pixels = texture.Pixels();
    if (texture.Format() == PixelFormat::Alpha8) {
        return {255, 255, 255, pixels[index]};
    }
    const uint8_t* p = &pixels[index * 4];
    return {p[0], p[1], p[2], p[3]};
}

void SetPixel(Texture& texture, int x, int y, Rgba8 colour) {
    if (x < 0 || y < 0 || x >= texture.Width() || y >= texture.Height()) {
        return;
    }
    if (texture.Format() == PixelFormat::Alpha8) {
        // Alpha8 has a single channel, so the colour's red, green and blue are dropped.
        const uint8_t a = colour.a;
        texture.WritePixels(x, y, 1, 1, std::span(&a, 1));
        return;
    }
    const uint8_t texel[4] = {colour.r, colour.g, colour.b, colour.a};
    texture.WritePixels(x, y, 1, 1, texel);
}

}  // namespace engine
