// Where the mixer's output goes: a sound device (SdlAudioBackend) or nowhere, on a simulated
// clock (SimulatedAudioBackend). The backend owns its mixer, made at the backend's output rate.
#pragma once

#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string Name() const = 0;
    virtual AudioMixer& Mixer() = 0;
    // Called before every query or command from the main thread, so a simulated backend can
    // catch up with its clock first. Device backends play on their own thread and do nothing.
    virtual void Sync() {}
};

}  // namespace engine
