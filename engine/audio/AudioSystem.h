// AudioSystem: the app's one audio output — the backend and its mixer that every AudioSource
// plays through. It starts on the simulated backend (silent, deterministic: unit tests and
// headless runs); the windowed driver switches to the device with UseDevice(), and falls back
// to the simulated backend when the machine has no sound output.
//
// Switching backends stops every voice. One per engine (EngineServices.h): a new engine starts
// on a fresh simulated backend with no voices.
//
// Threads: main thread only (the device backend mixes on its own thread internally).
#pragma once

#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SimulatedAudioBackend.h"

namespace engine {

class AudioSystem {
public:
    // The active engine's.
    static AudioSystem& Get();
    // Made by the engine's services; reach it through Get().
    AudioSystem();

    // The mixer, after letting a simulated backend catch up with its clock.
    AudioMixer& Mixer();
    AudioBackend& Backend() { return *_backend; }
    // The simulated backend when that is in use (caught up with its clock), else nullptr.
    SimulatedAudioBackend* Simulated();

    // Opens the default sound device; answers false (and stays simulated) when there is none.
    bool UseDevice();
    void UseSimulated(int outputRate = 48000);
    void UseBackend(std::unique_ptr<AudioBackend> backend);

    // Pauses a device backend while the app is in the background (no effect when simulated).
    void SetPaused(bool paused);

    // The sound device with SDL id `deviceId` went away (headphones pulled, USB speaker gone).
    // A removed device stops pulling frames, so its voices would never end and anything that
    // waits for a sound to finish would wait for ever: when it is the device in use, every
    // voice stops, sounds continue silently on the simulated clock and a line is logged.
    // Answers whether it was the device in use.
    bool OnDeviceRemoved(uint32_t deviceId);
    bool UsesDevice() const;

    // A fresh simulated backend (tests).
    void Reset() { UseSimulated(); }

    // Ids for sources, so each source's voices form one group in the mixer.
    uint32_t NewGroupId() { return _nextGroup++; }

private:
    std::unique_ptr<AudioBackend> _backend;
    SimulatedAudioBackend* _simulated = nullptr;
    uint32_t _nextGroup = 1;
};

}  // namespace engine
