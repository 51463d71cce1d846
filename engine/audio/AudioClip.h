// AudioClip: a decoded sound, 32-bit float PCM interleaved by channel, with its exact length.
// Clips are immutable once made and shared (std::shared_ptr) between sources, the mixer thread
// and the resource cache, so the audio thread may read them while the main thread lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // `samples` holds frames × channels values; a trailing partial frame is dropped. Channels
    // and sample rate below 1 give an empty clip.
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

    const std::string& Name() const { return _name; }
    int Channels() const { return _channels; }
    int Frequency() const { return _sampleRate; }
    // Sample frames (one value per channel each).
    int64_t Frames() const { return _frames; }
    // Exact length in seconds: frames / sample rate.
    double Length() const {
        return _sampleRate > 0 ? static_cast<double>(_frames) / _sampleRate : 0.0;
    }
    bool Empty() const { return _frames == 0; }
    std::span<const float> Samples() const { return _samples; }

private:
    std::string _name;
    int _channels = 0;
    int _sampleRate = 0;
    int64_t _frames = 0;
    std::vector<float> _samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
