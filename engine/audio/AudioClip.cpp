/*
 * Trims the samples to whole frames before storing them, so 7 values in stereo give 3 frames and 6
 * values.
 */
#include "engine/audio/AudioClip.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : _name(std::move(name)) {
    if (channels < 1 || sampleRate < 1) {
        // Channels, rate and frames stay 0, so Empty() is true and Length() is 0.
        return;
    }
    _channels = channels;
    _sampleRate = sampleRate;
    _frames = static_cast<int64_t>(samples.size() / static_cast<size_t>(channels));
    samples.resize(static_cast<size_t>(_frames) * static_cast<size_t>(channels));
    _samples = std::move(samples);
}

}  // namespace engine
