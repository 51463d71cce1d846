/*
 * Drives the shared mixer on behalf of one component. The set clip's voice is tracked by id, while
 * one-shots are known only by the source's group. Calls on the id therefore affect the set clip
 * alone, and calls on the group reach everything the source started.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"

namespace engine {

AudioSource::AudioSource() : _group(AudioSystem::Get().NewGroupId()) {}

// The copy takes a group of its own, so stopping one source doesn't silence the other.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      _group(AudioSystem::Get().NewGroupId()),
      _clip(other._clip),
      _loop(other._loop),
      _volume(other._volume) {}

// Voices share ownership of their clips and would play on without the source.
AudioSource::~AudioSource() { AudioSystem::Get().Mixer().StopGroup(_group); }

void AudioSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again leaves its playback running.
    if (clip == _clip) {
        return;
    }
    AudioSystem::Get().Mixer().Stop(_voice);
    _voice = 0;
    _clip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    AudioSystem::Get().Mixer().SetLoop(_voice, loop);
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    AudioSystem::Get().Mixer().SetVolume(_voice, _volume);
}

void AudioSource::Play() {
    AudioMixer& mixer = AudioSystem::Get().Mixer();
    mixer.Stop(_voice);
    // Without a clip the mixer answers 0, which matches no voice.
    _voice = mixer.Play(_clip, _loop, _volume, _group);
}

void AudioSource::Stop() {
    AudioSystem::Get().Mixer().StopGroup(_group);
    _voice = 0;
}

// The volume is fixed at the start: the id isn't kept, so a later SetVolume doesn't reach it.
void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    AudioSystem::Get().Mixer().Play(std::move(clip), false, _volume * std::max(volumeScale, 0.0f),
                                    _group);
}

bool AudioSource::IsPlaying() const { return AudioSystem::Get().Mixer().IsGroupPlaying(_group); }

double AudioSource::Time() const { return AudioSystem::Get().Mixer().Position(_voice); }

void AudioSource::OnEnable() {
    if (playOnAwake && _clip) {
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
