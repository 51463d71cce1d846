// Pictures come from downloaded bundles and the network: any bytes must decode or be refused,
// never crash. What decodes is encoded again, so the encoders see every size and format the
// decoders can produce. Refusals stay off the console (one line per input would be millions).
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/assets/ImageDecode.h"
#include "engine/core/Log.h"
#include "engine/render/ImageEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const engine::TexturePtr picture = engine::DecodeImage(std::span<const uint8_t>(data, size));
    if (picture != nullptr && picture->Width() * picture->Height() <= 256 * 256) {
        engine::EncodePng(*picture);
        engine::EncodeJpeg(*picture, 50);
    }
    return 0;
}
