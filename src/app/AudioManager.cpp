/*
 * Plays sounds on four audio sources that sit on the manager's own scene object. Path overloads
 * load a clip and then follow the same route as clip overloads; narration and effects meet in
 * playOnce, which starts the channel and books the finish action with Timing. The channel itself
 * never reports an end, so stopping a sound and cancelling its finish are two separate steps.
 */
#include "src/app/AudioManager.h"

#include <memory>
#include <mutex>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioDecoding.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "src/app/Timing.h"

namespace orvella {

void RegisterBuiltinAudioLoader() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::Resources::RegisterLoader<engine::AudioClip>(
            {"ogg", "wav"}, [](const std::string& file, const std::string&) {
                // Clips are immutable once decoded; the cache hands out shared const views.
                return std::const_pointer_cast<engine::AudioClip>(engine::LoadAudioClip(file));
            });
    });
}

// Registers the loader first, so a clip can be loaded even if the app's component registration has
// not run yet.
engine::AudioClipPtr AudioManager::LoadBuiltinClip(std::string_view path) {
    RegisterBuiltinAudioLoader();
    return engine::Resources::Load<engine::AudioClip>(path);
}

void AudioManager::Awake() { ensureChannels(); }

void AudioManager::ensureChannels() {
    // The channel getters call this as well as Awake, so a sound can be played before Awake has
    // run. Later calls leave the existing sources alone.
    if (_sound && _otherSound && _bgSound && _btSound) {
        return;
    }
    engine::SceneObject& o = GetSceneObject();
    _sound = o.AddComponent<engine::AudioSource>();
    _otherSound = o.AddComponent<engine::AudioSource>();
    _bgSound = o.AddComponent<engine::AudioSource>();
    _btSound = o.AddComponent<engine::AudioSource>();
}

engine::AudioSource& AudioManager::SoundChannel() {
    ensureChannels();
    return *_sound;
}
engine::AudioSource& AudioManager::OtherSoundChannel() {
    ensureChannels();
    return *_otherSound;
}
engine::AudioSource& AudioManager::BgSoundChannel() {
    ensureChannels();
    return *_bgSound;
}
engine::AudioSource& AudioManager::ButtonChannel() {
    ensureChannels();
    return *_btSound;
}

std::string AudioManager::timeText() const { return GetTime().TimeText(); }

// ---- Background -----------------------------------------------------------------------------

void AudioManager::PlayBgSound(std::string_view path) { PlayBgSound(LoadBuiltinClip(path)); }

void AudioManager::PlayBgSound(const engine::AudioClipPtr& clip) {
    if (!clip) {
        return;
    }
    engine::AudioSource& bg = BgSoundChannel();
    // Asking for the track that is already playing leaves it running, so moving between screens
    // with the same music does not restart it. If that track was stopped, the code goes on and
    // starts it again.
    if (bg.IsPlaying() && bg.Clip() == clip) {
        return;
    }
    bg.SetClip(clip);
    bg.SetLoop(true);
    bg.Play();
}

void AudioManager::StopBgSound() {
    engine::AudioSource& bg = BgSoundChannel();
    if (bg.IsPlaying()) {
        bg.Stop();
    }
}

// ---- Narration and effects --------------------------------------------------------------------

void AudioManager::playOnce(engine::AudioSource& channel, const engine::AudioClipPtr& clip,
                            Finish finish, std::string timerKey, float finishAfter) {
    channel.SetClip(clip);
    channel.SetLoop(false);
    channel.Play();
    // Without a finish action no timer is made. The delay is counted from the start of play, not
    // from the real end of the clip.
    if (finish) {
        Timing::Instance().AddTimingEvent(std::move(timerKey), finishAfter, std::move(finish),
                                          TIMER_OWNER);
    }
}

void AudioManager::PlaySound(std::string_view path, Finish finish) {
    if (engine::AudioClipPtr clip = LoadBuiltinClip(path)) {
        playOnce(SoundChannel(), clip, std::move(finish), "PlaySound" + timeText(),
                 static_cast<float>(clip->Length()));
    }
}

void AudioManager::PlaySound(const engine::AudioClipPtr& clip, Finish finish) {
    if (clip) {
        // The slack puts the finish of a 2.4 s clip at 2.9 s, while the path overload would run it
        // at 2.4 s. The underscore also keeps the timer keys of the two overloads apart.
        playOnce(SoundChannel(), clip, std::move(finish), "PlaySound_" + timeText(),
                 static_cast<float>(clip->Length()) + CLIP_FINISH_SLACK);
    }
}

void AudioManager::PlayOtherSound(std::string_view path, Finish finish) {
    PlayOtherSound(LoadBuiltinClip(path), std::move(finish));
}

void AudioManager::PlayOtherSound(const engine::AudioClipPtr& clip, Finish finish) {
    if (clip) {
        // The key is fixed and carries no time text, so all effects with a finish action use one
        // timer name.
        playOnce(OtherSoundChannel(), clip, std::move(finish), "playOtherSound",
                 static_cast<float>(clip->Length()));
    }
}

void AudioManager::PlayAudioOneShot(std::string_view path) {
    PlayAudioOneShot(LoadBuiltinClip(path));
}

void AudioManager::PlayAudioOneShot(const engine::AudioClipPtr& clip) {
    if (clip) {
        OtherSoundChannel().PlayOneShot(clip);
    }
}

bool AudioManager::IsSoundPlaying() { return SoundChannel().IsPlaying(); }
std::string AudioManager::GetSoundName() { return SoundChannel().ClipName(); }
std::string AudioManager::GetOtherSoundName() { return OtherSoundChannel().ClipName(); }

void AudioManager::StopSound() {
    // The timers go too, or the finish of a narration that was cut short would still run. They are
    // removed by owner, which also drops the pending finish of an effect on the other channel.
    RemoveAudioTimeListener();
    SoundChannel().Stop();
}

// Touches the channel alone: a finish action booked for the effect stays with Timing.
void AudioManager::StopOtherSound() { OtherSoundChannel().Stop(); }

void AudioManager::StopAllSound() {
    RemoveAudioTimeListener();
    SoundChannel().Stop();
    OtherSoundChannel().Stop();
}

void AudioManager::RemoveAudioTimeListener() {
    Timing::Instance().RemoveTimingEventsByBelong(TIMER_OWNER);
}

void AudioManager::PlayButtonAudio() {
    engine::AudioSource& button = ButtonChannel();
    // The click clip is loaded on first use and then stays on the channel. If loading fails
    // nothing is stored, so the next press tries again.
    if (!button.Clip()) {
        engine::AudioClipPtr clip = LoadBuiltinClip(BUTTON_SOUND);
        if (!clip) {
            return;
        }
        button.SetClip(clip);
    }
    button.Play();
}

}  // namespace orvella
