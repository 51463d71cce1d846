// Sound files come from downloaded bundles: any bytes must decode or be refused, never crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/AudioDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    engine::DecodeWav(bytes, "fuzz");
    engine::DecodeOgg(bytes, "fuzz");
    return 0;
}
