// Clocks for the frame loop: the windowed driver reads a steady wall clock; the headless driver
// and tests use a simulated clock that only moves when told to.
#pragma once

#include <chrono>

namespace engine {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since an arbitrary fixed point.
    virtual double Now() = 0;
};

class SteadyClock : public FrameClock {
public:
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

class SimulatedClock : public FrameClock {
public:
    double Now() override { return _now; }
    void Advance(double seconds) { _now += seconds; }

private:
    double _now = 0.0;
};

}  // namespace engine
