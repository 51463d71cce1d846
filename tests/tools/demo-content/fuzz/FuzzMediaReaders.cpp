// The generator reads the WAV that espeak-ng writes into a pipe and decodes PNG pictures: both are
// bytes from outside our code. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/demo-content/Audio.h"
#include "tools/demo-content/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1) {
        orvella::Pcm pcm;
        if (orvella::ReadWav(bytes, pcm) && pcm.Seconds() < 0) __builtin_trap();
    } else {
        orvella::Image image;
        if (orvella::DecodePng(bytes, image) &&
            image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
            __builtin_trap();
    }
    return 0;
}
