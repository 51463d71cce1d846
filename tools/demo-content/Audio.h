// Sound for the demo content: PCM buffers, the synthesised effects and background loops, WAV
// reading, and Ogg Vorbis encoding with a fixed stream serial so the same samples give the same
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvella {

struct Pcm {
    int rate = 22050;
    std::vector<float> samples;  // mono, -1 … 1
    float Seconds() const { return rate ? float(samples.size()) / rate : 0.0f; }
};

// Effects by name: "click", "chime", "chime_up", "soft_buzz", "whoosh", "fanfare", "boing",
// "pop", "roar", "trumpet", "knock", "wind", "wind2", "bubbles", "sparkle".
Pcm SynthEffect(const std::string& name);
// A gentle looping tune: "menu", "meadow", "garden", "jungle", "space", "ar". Seamless loop.
Pcm SynthMusic(const std::string& style, float seconds = 16.0f);

bool ReadWav(const std::vector<std::uint8_t>& bytes, Pcm& out);
// Quality 0.3 (~80 kbit/s at 44.1 kHz): plenty for narration and effects.
std::vector<std::uint8_t> EncodeOgg(const Pcm& pcm, int serial = 0x0EA5, float quality = 0.3f);

}  // namespace orvella
