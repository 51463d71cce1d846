// AudioMixer: the voices that play now, mixed into interleaved float frames at the output rate.
// A voice plays one clip once or looping; voices carry the id of the source that started them
// (a group) so a source can stop or ask about all of its voices at once.
//
// Positions are kept as exact integers (output frames × clip rate), so a clip of N frames ends
// after exactly N × output rate / clip rate output frames however the mixing is chunked, and a
// 3 s clip stops after exactly 3 s of output. Clips at other rates are resampled linearly.
//
// Threads: Mix runs on the audio device's thread; every other call comes from the main thread.
// One mutex guards the voices; Mix holds it for one device buffer.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = uint64_t;

class AudioMixer {
public:
    static constexpr int OUTPUT_CHANNELS = 2;

    explicit AudioMixer(int outputRate = 48000);

    int OutputRate() const { return _outputRate; }

    // Starts `clip` from its beginning; answers 0 (nothing plays) for an empty clip.
    VoiceId Play(AudioClipPtr clip, bool loop, float volume, uint32_t group);
    void Stop(VoiceId voice);
    void StopGroup(uint32_t group);
    void StopAll();

    bool IsPlaying(VoiceId voice) const;
    bool IsGroupPlaying(uint32_t group) const;
    // Seconds into the clip of a playing voice (after loops: into the current pass), else 0.
    double Position(VoiceId voice) const;
    void SetLoop(VoiceId voice, bool loop);
    void SetVolume(VoiceId voice, float volume);
    void SetGroupVolume(uint32_t group, float volume);

    // 1 by default; the app keeps the engine's default.
    void SetMasterVolume(float volume);
    float MasterVolume() const;

    size_t VoiceCount() const;

    // Writes `frames` stereo frames (overwriting `out`) and advances every voice; finished
    // voices are dropped.
    void Mix(float* out, int frames);

private:
    struct Voice {
        VoiceId id = 0;
        uint32_t group = 0;
        AudioClipPtr clip;
        bool loop = false;
        float volume = 1.0f;
        // Output frames played × clip rate: the clip position in clip frames times the output
        // rate, kept whole so that ends and loops fall on exact frames.
        int64_t scaledPosition = 0;
    };
    const Voice* Find(VoiceId voice) const;
    Voice* Find(VoiceId voice);
    // Mixes one voice; answers false when it ended.
    bool MixVoice(Voice& voice, float* out, int frames) const;

    const int _outputRate;
    mutable std::mutex _mutex;
    std::vector<Voice> _voices;
    VoiceId _nextId = 1;
    float _masterVolume = 1.0f;
};

}  // namespace engine
