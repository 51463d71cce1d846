// Where the mixer's output goes: a sound device (DeviceAudioBackend: SDL's on a desktop, AAudio on
// Android) or nowhere, on a simulated clock (SimulatedAudioBackend). The backend owns its mixer,
// made at the backend's output rate.
#pragma once

#include <cstdint>
#include <memory>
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

// A backend on a sound device, mixing on the device's own thread.
class DeviceAudioBackend : public AudioBackend {
public:
    // Stops pulling sound while the app is in the background.
    virtual void SetPaused(bool paused) = 0;
    // The platform's id of the open device (what a device-removed event names).
    virtual uint32_t DeviceId() const = 0;
};

// The platform's default output device at about `preferredRate`; nullptr (logged) when there
// is none. Defined by the platform's backend (SdlAudioBackend.cpp, AAudioBackend.cpp).
std::unique_ptr<DeviceAudioBackend> OpenDeviceAudio(int preferredRate = 48000);

}  // namespace engine
