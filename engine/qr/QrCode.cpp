/*
 * Turns bytes into a grid of modules with libqrencode and paints such a grid into an RGBA texture.
 * The two steps share only the QrCode value, so one grid can be drawn again with another quiet
 * zone.
 */
#include "engine/qr/QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"

namespace engine {

std::optional<QrCode> EncodeQr(std::string_view text) {
    if (text.empty() || text.size() > QR_MAX_BYTES) {
        Log::Warn("QR: refused a text of {} bytes (1..{})", text.size(), QR_MAX_BYTES);
        return std::nullopt;
    }
    // Byte mode keeps the text exactly (a link's case and signs) whatever it holds.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!encoded || encoded->width <= 0) {
        Log::Error("QR: libqrencode could not encode {} bytes", text.size());
        return std::nullopt;
    }
    QrCode code;
    code.size = encoded->width;
    const auto count = static_cast<std::size_t>(code.size) * static_cast<std::size_t>(code.size);
    code.modules.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        code.modules[i] = encoded->data[i] & 1u;  // bit 0 is the module's colour
    }
    return code;
}

TexturePtr QrTexture(const QrCode& code, int quietZone) {
    if (code.size <= 0 || quietZone < 0) {
        return nullptr;
    }
    // A version 1 code with a zone of 4 gives 21 + 2 × 4 = 29 texels a side, so 3,364 bytes, all
    // starting as opaque white.
    const int side = code.size + 2 * quietZone;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * 4, 255);
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (!code.Dark(x, y)) {
                continue;
            }
            const std::size_t at =
                (static_cast<std::size_t>(y + quietZone) * side + (x + quietZone)) * 4;
            // Alpha stays 255. With that 29-texel side, module (0, 0) lands on texel (4, 4), at
            // byte (4 × 29 + 4) × 4 = 480.
            pixels[at] = pixels[at + 1] = pixels[at + 2] = 0;
        }
    }
    auto texture = std::make_shared<Texture>(side, side, PixelFormat::Rgba8, std::move(pixels));
    texture->bFilterLinear = false;
    texture->SetName("qr code");
    return texture;
}

}  // namespace engine
