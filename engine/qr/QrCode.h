// QR codes: EncodeQr turns text (bytes, UTF-8 for a link) into the module grid of the smallest
// QR version that holds it at error correction level M (libqrencode); QrTexture draws the grid as
// one texel per module inside the standard quiet zone, black on white, nearest-sampled, so a
// RawImage of any size shows it with sharp module edges instead of a blurred scale.
//
// Any thread (pure functions); the texture is handed to the main thread like any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/assets/Texture.h"

namespace engine {

struct QrCode {
    int size = 0;                       // modules per side (21 for version 1, + 4 per version)
    std::vector<std::uint8_t> modules;  // size × size, rows from the top, 1 = dark

    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size &&
               modules[static_cast<std::size_t>(y * size + x)] != 0;
    }
};

// The light border every reader expects around the code, in modules.
inline constexpr int QR_QUIET_ZONE = 4;
// The most bytes EncodeQr accepts (version 40 at level M holds 2,331).
inline constexpr std::size_t QR_MAX_BYTES = 2331;

// None for empty text, text over QR_MAX_BYTES, or an encoder failure (logged).
std::optional<QrCode> EncodeQr(std::string_view text);

// An RGBA texture of (size + 2 × quietZone)² texels, linear filtering off; null for an empty code.
TexturePtr QrTexture(const QrCode& code, int quietZone = QR_QUIET_ZONE);

}  // namespace engine
