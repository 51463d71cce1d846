/*
 * Creates small constant textures once in the constructor and destroys them in the destructor.
 * Their ids sit in _ids, indexed by the FallbackTexture value, and the Renderer has to outlive the
 * object because the destructor calls it.
 */
#include "engine/render3d/FallbackTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr int DOT_SIZE = 64;

TextureId Plain(Renderer& renderer, uint8_t r, uint8_t g, uint8_t b) {
    // Four equal opaque texels, so any texture coordinate reads the same colour.
    const uint8_t pixels[4 * 4] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.filter = TextureFilter::Nearest;
    desc.wrap = TextureWrap::Repeat;
    return renderer.CreateTexture(desc, pixels);
}

// White with alpha falling smoothly from the centre to the edge.
TextureId SoftDot(Renderer& renderer) {
    std::vector<uint8_t> pixels(DOT_SIZE * DOT_SIZE * 4, 255);
    for (int y = 0; y < DOT_SIZE; ++y) {
        for (int x = 0; x < DOT_SIZE; ++x) {
            // Measures from the texel's centre on a -1 to 1 scale: x = 0 gives -0.984 and x = 63
            // gives 0.984, which keeps the dot symmetric.
            const float dx = (x + 0.5f) / DOT_SIZE * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / DOT_SIZE * 2.0f - 1.0f;
            const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Smoothstep of t goes into the alpha byte. Halfway out, t = 0.5 gives 0.5 and alpha
            // 127; the corners lie beyond distance 1, where t is clamped to 0.
            pixels[(y * DOT_SIZE + x) * 4 + 3] = static_cast<uint8_t>(t * t * (3 - 2 * t) * 255);
        }
    }
    TextureDesc desc;
    desc.width = DOT_SIZE;
    desc.height = DOT_SIZE;
    return renderer.CreateTexture(desc, pixels.data());
}

}  // namespace

FallbackTextures::FallbackTextures(Renderer& renderer) : _renderer(renderer) {
    _ids[static_cast<int>(FallbackTexture::White)] = Plain(renderer, 255, 255, 255);
    _ids[static_cast<int>(FallbackTexture::Black)] = Plain(renderer, 0, 0, 0);
    _ids[static_cast<int>(FallbackTexture::Grey)] = Plain(renderer, 128, 128, 128);
    _ids[static_cast<int>(FallbackTexture::SoftDot)] = SoftDot(renderer);
    // 128 reads as 0.0039 after * 2 - 1: a tilt far below what a pixel shows.
    _ids[static_cast<int>(FallbackTexture::FlatNormal)] = Plain(renderer, 128, 128, 255);
}

FallbackTextures::~FallbackTextures() {
    for (TextureId id : _ids) {
        _renderer.DestroyTexture(id);
    }
}

}  // namespace engine
