// SimulatedAudioBackend: plays to nowhere, advancing the mixer by the engine's clock instead of a
// sound card, so tests know exactly when a clip ends: a 3 s clip stops playing after exactly 3
// simulated seconds.
//
// The clock: by default the real-time clock of the active engine (Engine::Active(), its
// Time::RealtimeSinceStart, which the headless loop advances frame by frame, like a device plays
// on regardless of time scale). Sync() mixes up to the clock's present; when the engine changes
// or its clock goes back (a new test's engine), playback resumes from there without a jump.
// Tests without an engine call Advance() directly.
//
// The output of the last Advance is kept (LastOutput) so tests can look at what was mixed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SimulatedAudioBackend final : public AudioBackend {
public:
    using Clock = std::function<double()>;

    explicit SimulatedAudioBackend(int outputRate = 48000);

    std::string Name() const override { return "simulated"; }
    AudioMixer& Mixer() override { return _mixer; }
    void Sync() override;

    // Plays `seconds` more output now (negative values are ignored).
    void Advance(double seconds);
    // Seconds of output played so far.
    double PlayedSeconds() const {
        return static_cast<double>(_framesPlayed) / _mixer.OutputRate();
    }

    // A clock of its own (seconds, any origin); an empty function restores the engine's clock.
    void SetClock(Clock clock);

    // Interleaved stereo frames mixed by the last Advance (or Sync); at most KEEP_FRAMES of them.
    const std::vector<float>& LastOutput() const { return _lastOutput; }
    static constexpr int KEEP_FRAMES = 1 << 16;

private:
    AudioMixer _mixer;
    Clock _clock;
    const void* _clockOwner = nullptr;  // the engine the default clock read last
    double _lastClock = 0.0;
    bool _clockKnown = false;
    double _seconds = 0.0;  // output time asked for so far
    int64_t _framesPlayed = 0;
    std::vector<float> _lastOutput;
};

}  // namespace engine
