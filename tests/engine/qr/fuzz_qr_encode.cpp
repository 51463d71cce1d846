/*
 * Feeds arbitrary bytes to the QR encoder; a refusal passes, but an encoded symbol must yield a
 * texture.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/qr/QrCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto code = engine::EncodeQr(std::string_view(reinterpret_cast<const char*>(data), size));
    if (code) {
        const auto texture = engine::QrTexture(*code);
        // One texel per module, with the quiet zone counted on both sides.
        if (!texture || texture->Width() != code->size + 2 * engine::QR_QUIET_ZONE)
            __builtin_trap();
    }
    return 0;
}
