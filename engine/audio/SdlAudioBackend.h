// SdlAudioBackend: the mixer on an SDL audio device (float stereo at the device's rate). The
// device pulls frames on SDL's audio thread, which calls AudioMixer::Mix.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public DeviceAudioBackend {
public:
    // Opens the default output device; nullptr (logged) when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(int preferredRate = 48000);
    ~SdlAudioBackend() override;

    std::string Name() const override { return "sdl"; }
    AudioMixer& Mixer() override { return *_mixer; }

    // Pauses the device while the app is in the background.
    void SetPaused(bool paused) override;
    // SDL's id of the open device (what SDL_AUDIODEVICEREMOVED names).
    uint32_t DeviceId() const override { return _device; }

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, uint8_t* stream, int length);

    std::unique_ptr<AudioMixer> _mixer;
    uint32_t _device = 0;
};

}  // namespace engine
