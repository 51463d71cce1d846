// Time: the scene's clock, advanced by the frame loop.
//
// - DeltaTime(): seconds of the current frame (scaled by TimeScale, clamped to MaxDeltaTime so a
//   stall does not run hundreds of fixed steps). Inside FixedUpdate it answers the fixed step.
// - FixedDeltaTime(): the fixed step, 0.02 s unless changed.
// - TimeSinceStart(): game time in seconds since the loop started (scaled); inside FixedUpdate the
//   time of the fixed step being run. TimeText() is the same value as text, as timer and file
//   names use it ("12.34").
// - FrameCount(): frames begun so far (1 during the first frame).
// - Realtime values ignore TimeScale and the clamp.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class Time {
public:
    static constexpr double DEFAULT_FIXED_STEP = 0.02;
    static constexpr double DEFAULT_MAX_DELTA = 1.0 / 3.0;

    float DeltaTime() const { return static_cast<float>(_bInFixedStep ? _fixedStep : _delta); }
    float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
    float FixedDeltaTime() const { return static_cast<float>(_fixedStep); }
    float TimeSinceStart() const { return static_cast<float>(TimeSinceStartPrecise()); }
    double TimeSinceStartPrecise() const { return _bInFixedStep ? _fixedTime : _time; }
    // Game time at the last fixed step run.
    double FixedTime() const { return _fixedTime; }
    double RealtimeSinceStart() const { return _realtime; }
    std::uint64_t FrameCount() const { return _frameCount; }
    bool InFixedStep() const { return _bInFixedStep; }

    // Game time as text: up to 7 significant digits, no trailing zeros ("0", "1.5", "12.34567").
    std::string TimeText() const;
    static std::string FormatSeconds(double seconds);

    float TimeScale() const { return static_cast<float>(_timeScale); }
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0 : scale; }
    void SetFixedDeltaTime(float step);
    void SetMaxDeltaTime(float seconds);

private:
    friend class Engine;

    double _delta = 0.0;
    double _unscaledDelta = 0.0;
    double _time = 0.0;
    double _fixedTime = 0.0;
    double _realtime = 0.0;
    double _fixedStep = DEFAULT_FIXED_STEP;
    double _maxDelta = DEFAULT_MAX_DELTA;
    double _timeScale = 1.0;
    double _fixedAccumulator = 0.0;
    std::uint64_t _frameCount = 0;
    bool _bInFixedStep = false;
};

}  // namespace engine
