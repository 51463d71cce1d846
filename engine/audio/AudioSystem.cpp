/*
 * Owns the current backend and swaps it between a sound device and the simulated clock. Every
 * switch goes through UseBackend, which ignores null, so after the constructor there is always a
 * backend to use. `_simulated` is a second, non-owning pointer to that same backend, set only
 * while UseSimulated's is in use.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem& AudioSystem::Get() { return Services().Get<AudioSystem>(); }

AudioSystem::AudioSystem() { UseSimulated(); }

// The reference belongs to the current backend and dangles after a switch, so fetch it anew for
// each use.
AudioMixer& AudioSystem::Mixer() {
    _backend->Sync();
    return _backend->Mixer();
}

SimulatedAudioBackend* AudioSystem::Simulated() {
    if (_simulated != nullptr) {
        _simulated->Sync();
    }
    return _simulated;
}

bool AudioSystem::UseDevice() {
    // The new device opens before the old backend is released, so a failure leaves the current one
    // and its voices untouched.
    std::unique_ptr<DeviceAudioBackend> device = OpenDeviceAudio();
    if (device == nullptr) {
        Log::Warn("AUDIO: no sound output; sounds play silently on the simulated clock");
        return false;
    }
    UseBackend(std::move(device));
    return true;
}

void AudioSystem::UseSimulated(int outputRate) {
    auto simulated = std::make_unique<SimulatedAudioBackend>(outputRate);
    SimulatedAudioBackend* raw = simulated.get();
    UseBackend(std::move(simulated));
    // Must follow UseBackend, which clears it.
    _simulated = raw;
}

void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend == nullptr) {
        return;
    }
    if (_backend != nullptr) {
        _backend->Mixer().StopAll();
    }
    _simulated = nullptr;
    _backend = std::move(backend);
}

bool AudioSystem::OnDeviceRemoved(uint32_t deviceId) {
    auto* device = dynamic_cast<DeviceAudioBackend*>(_backend.get());
    if (device == nullptr || device->DeviceId() != deviceId) {
        return false;
    }
    Log::Warn("AUDIO: the sound output went away; sounds play silently on the simulated clock");
    // The rate is read before the switch destroys the device; `device` dangles afterwards.
    UseSimulated(device->Mixer().OutputRate());
    return true;
}

bool AudioSystem::UsesDevice() const {
    return dynamic_cast<const DeviceAudioBackend*>(_backend.get()) != nullptr;
}

void AudioSystem::SetPaused(bool paused) {
    if (auto* device = dynamic_cast<DeviceAudioBackend*>(_backend.get())) {
        device->SetPaused(paused);
    }
}

}  // namespace engine
