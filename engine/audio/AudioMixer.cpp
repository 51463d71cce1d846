/*
 * Keeps a list of playing voices and adds them into one stereo buffer on request. Play appends a
 * voice, the setters change it in place, and Mix advances each voice and drops those that ended.
 * The public calls that touch voices or the master volume take the mutex, while Find and MixVoice
 * expect it to be held already.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

namespace engine {

// At least 1, because positions are divided by the rate.
AudioMixer::AudioMixer(int outputRate) : _outputRate(std::max(outputRate, 1)) {}

// Ids count up from 1, which leaves 0 free to mean no voice. Volume has no upper limit here, since
// Mix clamps the finished sum.
VoiceId AudioMixer::Play(AudioClipPtr clip, bool loop, float volume, uint32_t group) {
    if (!clip || clip->Empty()) {
        return 0;
    }
    std::lock_guard lock(_mutex);
    Voice voice;
    voice.id = _nextId++;
    voice.group = group;
    voice.clip = std::move(clip);
    voice.loop = loop;
    voice.volume = std::max(volume, 0.0f);
    _voices.push_back(std::move(voice));
    return _voices.back().id;
}

// Takes no lock itself, as the mutex is not recursive. The pointer holds only while the caller
// keeps the lock, because adding or erasing voices moves them.
const AudioMixer::Voice* AudioMixer::Find(VoiceId voice) const {
    for (const Voice& v : _voices) {
        if (v.id == voice) {
            return &v;
        }
    }
    return nullptr;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId voice) {
    return const_cast<Voice*>(static_cast<const AudioMixer*>(this)->Find(voice));
}

void AudioMixer::Stop(VoiceId voice) {
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopGroup(uint32_t group) {
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [group](const Voice& v) { return v.group == group; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(_mutex);
    _voices.clear();
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(_mutex);
    return voice != 0 && Find(voice) != nullptr;
}

bool AudioMixer::IsGroupPlaying(uint32_t group) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_voices.begin(), _voices.end(),
                       [group](const Voice& v) { return v.group == group; });
}

double AudioMixer::Position(VoiceId voice) const {
    std::lock_guard lock(_mutex);
    const Voice* v = Find(voice);
    if (v == nullptr) {
        return 0.0;
    }
    // The first division gives clip frames, the second seconds. After 24000 output frames at
    // 48000, a 44100 Hz clip is at frame 22050, which is 0.5 s.
    return static_cast<double>(v->scaledPosition) / _outputRate / v->clip->Frequency();
}

// Turning looping off lets the current pass play to its end, where MixVoice drops the voice.
void AudioMixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(voice)) {
        v->loop = loop;
    }
}

void AudioMixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(voice)) {
        v->volume = std::max(volume, 0.0f);
    }
}

// Reaches only voices that play now; a later Play in the group brings its own volume.
void AudioMixer::SetGroupVolume(uint32_t group, float volume) {
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices) {
        if (v.group == group) {
            v.volume = std::max(volume, 0.0f);
        }
    }
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(_mutex);
    _masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard lock(_mutex);
    return _masterVolume;
}

size_t AudioMixer::VoiceCount() const {
    std::lock_guard lock(_mutex);
    return _voices.size();
}

// Adds to out instead of overwriting it, so Mix must clear the buffer first. A 24000 Hz clip of 3
// frames at output rate 48000 has its end at 144000 and moves 24000 per output frame, so it lasts
// 6. Its second output frame is clip frame 0 with t = 0.5, halfway to frame 1.
bool AudioMixer::MixVoice(Voice& voice, float* out, int frames) const {
    const AudioClip& clip = *voice.clip;
    const std::span<const float> samples = clip.Samples();
    const int channels = clip.Channels();
    const int64_t clipRate = clip.Frequency();
    const int64_t rate = _outputRate;
    const int64_t end = clip.Frames() * rate;  // scaledPosition at which the clip is over
    const float gain = voice.volume * _masterVolume;
    auto sampleAt = [&](int64_t frame, int channel) {
        if (frame >= clip.Frames()) {
            // Interpolating past the last frame: the start when looping, else the last frame
            // held (a constant signal stays constant to its end).
            frame = voice.loop ? frame - clip.Frames() : clip.Frames() - 1;
        }
        return samples[static_cast<size_t>(frame * channels + std::min(channel, channels - 1))];
    };
    for (int i = 0; i < frames; ++i) {
        if (voice.scaledPosition >= end) {
            if (!voice.loop) {
                return false;
            }
            // Subtracting, rather than setting 0, carries the overshoot into the next pass so
            // loops don't drift.
            voice.scaledPosition -= end;
        }
        const int64_t frame = voice.scaledPosition / rate;
        const float t = static_cast<float>(voice.scaledPosition % rate) / static_cast<float>(rate);
        for (int c = 0; c < OUTPUT_CHANNELS; ++c) {
            // Mono plays on both sides; more than two channels keep the first two.
            const int source = channels == 1 ? 0 : c;
            const float a = sampleAt(frame, source);
            // On an exact frame no neighbour is needed, so a clip at the output rate is not
            // interpolated.
            const float b = t > 0.0f ? sampleAt(frame + 1, source) : a;
            out[i * OUTPUT_CHANNELS + c] += (a + (b - a) * t) * gain;
        }
        voice.scaledPosition += clipRate;
    }
    // Reports the end in the buffer that holds the last frame, so IsPlaying turns false without
    // waiting for another Mix.
    if (voice.scaledPosition >= end && !voice.loop) {
        return false;
    }
    return true;
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    std::fill(out, out + static_cast<size_t>(frames) * OUTPUT_CHANNELS, 0.0f);
    std::lock_guard lock(_mutex);
    std::erase_if(_voices, [&](Voice& v) { return !MixVoice(v, out, frames); });
    // Clamped once after all voices are added, so opposite signals can cancel first. Two voices at
    // 0.75 sum to 1.5 and come out as 1.0.
    for (int i = 0; i < frames * OUTPUT_CHANNELS; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

}  // namespace engine
