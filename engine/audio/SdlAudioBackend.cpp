/*
 * Plays the mixer through an SDL audio device. Open starts SDL's audio, opens the device, makes
 * the mixer at the rate obtained and only then unpauses; from there SDL calls Callback on its own
 * thread, which has the mixer fill each buffer. The destructor undoes this in reverse.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(int preferredRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warn("AUDIO: SDL audio does not start: {}", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = preferredRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::OUTPUT_CHANNELS;
    want.samples = 1024;  // ~21 ms at 48 kHz: short enough for button clicks
    want.callback = &SdlAudioBackend::Callback;
    // The raw pointer stays valid when the unique_ptr is moved to the caller, as the object itself
    // does not move.
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // Only the rate may differ; the mixer is made at whatever the device plays.
    backend->_device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (backend->_device == 0) {
        Log::Warn("AUDIO: no audio output device: {}", SDL_GetError());
        // `_device` is still 0, so the destructor skips its own quit and the init is undone once.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    backend->_mixer = std::make_unique<AudioMixer>(have.freq);
    // SDL opens devices paused, so no callback can run before `_mixer` exists.
    SDL_PauseAudioDevice(backend->_device, 0);
    Log::Info("AUDIO: playing on '{}' at {} Hz", SDL_GetCurrentAudioDriver(), have.freq);
    return backend;
}

std::unique_ptr<DeviceAudioBackend> OpenDeviceAudio(int preferredRate) {
    return SdlAudioBackend::Open(preferredRate);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);  // waits for the callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::SetPaused(bool paused) { SDL_PauseAudioDevice(_device, paused ? 1 : 0); }

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int length) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    // `length` is in bytes; a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    const int frames = length / static_cast<int>(sizeof(float) * AudioMixer::OUTPUT_CHANNELS);
    backend->_mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
