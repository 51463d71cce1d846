#include "engine/audio/SimulatedAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

SimulatedAudioBackend::SimulatedAudioBackend(int outputRate) : _mixer(outputRate) {}

void SimulatedAudioBackend::SetClock(Clock clock) {
    _clock = std::move(clock);
    _clockOwner = nullptr;
    _clockKnown = false;
}

void SimulatedAudioBackend::Sync() {
    double now = 0.0;
    const void* owner = nullptr;
    if (_clock) {
        now = _clock();
        owner = this;
    } else {
        Engine* engine = Engine::Active();
        if (engine == nullptr) {
            _clockKnown = false;
            return;
        }
        now = engine->GetTime().RealtimeSinceStart();
        owner = engine;
    }
    if (!_clockKnown || owner != _clockOwner || now < _lastClock) {
        _clockOwner = owner;
        _lastClock = now;
        _clockKnown = true;
        return;
    }
    const double delta = now - _lastClock;
    _lastClock = now;
    if (delta > 0.0) {
        Advance(delta);
    }
}

void SimulatedAudioBackend::Advance(double seconds) {
    if (!(seconds > 0.0)) {
        return;
    }
    _seconds += seconds;
    // Whole output frames up to the total asked for: rounding the running total (not each
    // step) keeps 150 steps of 0.02 s at exactly 3 s of frames.
    const int64_t target = std::llround(_seconds * _mixer.OutputRate());
    int64_t frames = target - _framesPlayed;
    if (frames <= 0) {
        return;
    }
    _framesPlayed = target;
    const int64_t kept = std::min<int64_t>(frames, KEEP_FRAMES);
    std::vector<float> chunk(static_cast<size_t>(4096) * AudioMixer::OUTPUT_CHANNELS);
    // Mix what is not kept in large chunks, then the kept tail into the output buffer.
    int64_t skip = frames - kept;
    while (skip > 0) {
        const int n = static_cast<int>(std::min<int64_t>(skip, 4096));
        _mixer.Mix(chunk.data(), n);
        skip -= n;
    }
    _lastOutput.resize(static_cast<size_t>(kept) * AudioMixer::OUTPUT_CHANNELS);
    _mixer.Mix(_lastOutput.data(), static_cast<int>(kept));
}

}  // namespace engine
