// AudioSource: a component that plays clips through the AudioSystem's mixer.
//
// - Clip(): the clip set; Play() plays it from time 0 (restarting it if it plays), once or
//   looping as Loop() says. Setting another clip stops the one playing.
// - PlayOneShot(clip): plays a clip once over whatever the source plays; it neither replaces
//   the set clip nor stops what plays, and any number of one-shots may overlap.
// - Stop(): stops the set clip and every one-shot of this source.
// - IsPlaying(): the set clip or any one-shot still plays.
// - ClipName(): the name of the clip set ("" for none).
// Volume is 1 (the engine's default) unless set. A source stops when it is disabled or
// destroyed; with playOnAwake it starts its clip when it becomes enabled.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
    ORVELLA_COMPONENT(AudioSource)
public:
    AudioSource();
    // A copy has the settings (clip, loop, volume), not the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClipPtr& Clip() const { return _clip; }
    void SetClip(AudioClipPtr clip);
    std::string ClipName() const { return _clip ? _clip->Name() : std::string(); }

    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    float Volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to 0..1

    void Play();
    void Stop();
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    bool IsPlaying() const;
    // Seconds into the set clip while it plays, else 0.
    double Time() const;

    bool playOnAwake = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uint32_t _group;
    AudioClipPtr _clip;
    VoiceId _voice = 0;
    bool _loop = false;
    float _volume = 1.0f;
};

}  // namespace engine
