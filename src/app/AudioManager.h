// AudioManager: every sound of the app on four fixed channels — narration (_sound), effects
// (_otherSound, also the channel of overlapping one-shots), looping background music (_bgSound)
// and button clicks (_btSound). Sounds come by path from the built-in resources ("sounds/main_bg")
// or as clips taken from asset bundles.
//
// Finish actions are timers of Timing owned by "AudioManager", so they run from the fixed step,
// up to one step after the clip's end:
// - PlaySound(path, finish): timer "PlaySound" + game time text, for the clip's length;
// - PlaySound(clip, finish): timer "PlaySound_" + game time text, for the length + 0.5 s;
// - PlayOtherSound(…, finish): timer "playOtherSound", for the clip's length.
// Two narrations started in one frame share one timer, so only the second's finish runs.
// Starting a narration does not cancel the finish of the one it replaces: callers that replace
// a narration call StopSound() or RemoveAudioTimeListener() first.
//
// A missing built-in clip plays nothing and runs no finish; a clip given as none is ignored.
// The channels keep the engine's default volume.
//
// A scene-object single instance kept for the whole run (PersistentSingleton).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "src/app/PersistentSingleton.h"

namespace engine {
class AudioSource;
}

namespace orvella {

class AudioManager : public PersistentSingleton<AudioManager> {
    ORVELLA_COMPONENT(AudioManager)

public:
    static constexpr const char* TIMER_OWNER = "AudioManager";
    static constexpr const char* BUTTON_SOUND = "sounds/other/functionBt";
    static constexpr float CLIP_FINISH_SLACK = 0.5f;

    using Finish = std::function<void()>;

    void PlayBgSound(std::string_view path);
    void PlayBgSound(const engine::AudioClipPtr& clip);
    void StopBgSound();

    void PlaySound(std::string_view path, Finish finish = {});
    void PlaySound(const engine::AudioClipPtr& clip, Finish finish = {});
    void PlayOtherSound(std::string_view path, Finish finish = {});
    void PlayOtherSound(const engine::AudioClipPtr& clip, Finish finish = {});
    void PlayAudioOneShot(std::string_view path);
    void PlayAudioOneShot(const engine::AudioClipPtr& clip);

    bool IsSoundPlaying();
    std::string GetSoundName();
    std::string GetOtherSoundName();

    void StopSound();
    void StopOtherSound();
    void StopAllSound();
    void RemoveAudioTimeListener();

    void PlayButtonAudio();

    // The channels (tests, diagnostics).
    engine::AudioSource& SoundChannel();
    engine::AudioSource& OtherSoundChannel();
    engine::AudioSource& BgSoundChannel();
    engine::AudioSource& ButtonChannel();

    // A built-in sound, or null (logged by the resources) when missing.
    static engine::AudioClipPtr LoadBuiltinClip(std::string_view path);

protected:
    void Awake() override;

private:
    void ensureChannels();
    // Plays a clip once from the start and, with a finish action, schedules it under timerKey.
    void playOnce(engine::AudioSource& channel, const engine::AudioClipPtr& clip, Finish finish,
                  std::string timerKey, float finishAfter);
    std::string timeText() const;

    engine::Ref<engine::AudioSource> _sound;
    engine::Ref<engine::AudioSource> _otherSound;
    engine::Ref<engine::AudioSource> _bgSound;
    engine::Ref<engine::AudioSource> _btSound;
};

// Lets the built-in resources load .ogg and .wav files as clips. Called once at start-up (the
// app's component registration does it); calling again is harmless.
void RegisterBuiltinAudioLoader();

}  // namespace orvella
