// Builds WAVE files in memory for decoder tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::testing {

// WAVE numbers are stored low byte first: 0xFFFE is written as FE FF.
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Copies exactly four characters without a terminator, so the tag must have at least four.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// Tests fill this by position, as in {1, 1, 2, 44100, 16}, so changing the field order would
// silently change their meaning.
struct WavSpec {
    uint16_t format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    // Written just for the extensible format; otherwise it has no effect.
    uint16_t subFormat = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    // Overrides the data chunk's declared size when not 0xFFFFFFFF.
    uint32_t declaredDataSize = 0xFFFFFFFF;
    bool extraChunk = false;  // an odd-sized "LIST" chunk before the data
};

// Writes the values as given, without checking them, so tests can ask for zero channels or 12
// bits.
inline std::vector<uint8_t> MakeWav(const WavSpec& spec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, 0);  // patched below
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    const bool extensible = spec.format == 0xFFFE;
    // The extensible form adds 24 bytes to the basic 16: two 16-bit fields, a 32-bit mask, the
    // sub-format and the 14-byte tail.
    PutU32(out, extensible ? 40 : 16);
    PutU16(out, spec.format);
    PutU16(out, spec.channels);
    PutU32(out, spec.rate);
    // Bytes per frame: 2 channels of 16 bits give 4.
    const uint16_t block = static_cast<uint16_t>(spec.channels * spec.bits / 8);
    PutU32(out, spec.rate * block);
    PutU16(out, block);
    PutU16(out, spec.bits);
    if (extensible) {
        PutU16(out, 22);
        PutU16(out, spec.bits);
        PutU32(out, 0);
        PutU16(out, spec.subFormat);
        const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), guidTail, guidTail + 14);
    }
    if (spec.extraChunk) {
        PutTag(out, "LIST");
        // The declared size stays 3 although 4 bytes follow; a reader that ignores the padding
        // byte would look for "data" one byte early.
        PutU32(out, 3);
        out.insert(out.end(), {'a', 'b', 'c', 0});  // padded to even
    }
    PutTag(out, "data");
    PutU32(out, spec.declaredDataSize != 0xFFFFFFFF ? spec.declaredDataSize
                                                    : static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The RIFF size leaves out the tag and the size field itself, hence the 8, and is known once
    // everything is written.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    std::memcpy(&out[4], &riff, 4);
    return out;
}

// The cast keeps the bit pattern of negative samples: -16384 becomes 0xC000, written as 00 C0.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        PutU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

}  // namespace engine::testing
