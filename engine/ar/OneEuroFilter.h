// OneEuroFilter: smoothing without lag (Casiez, Roussel and Vogel's 1€ filter). A low-pass filter
// whose cut-off rises with speed: at rest it removes the jitter of corner estimates, in motion it
// follows at once, so content sits still on a still card and does not trail a moving one.
#pragma once

#include <cmath>

namespace engine::ar {

class OneEuroFilter {
public:
    // minCutoff in Hz (smoothing at rest), beta per unit of speed (how fast the cut-off rises).
    OneEuroFilter(double minCutoff = 1.5, double beta = 0.1, double derivativeCutoff = 1.0)
        : _minCutoff(minCutoff), _beta(beta), _dCutoff(derivativeCutoff) {}

    void Reset() { _bStarted = false; }

    double Filter(double value, double time) {
        if (!_bStarted || time <= _lastTime) {
            const bool bFirst = !_bStarted;
            _bStarted = true;
            _lastTime = time;
            if (bFirst) {
                _value = value;
                _speed = 0.0;
            }
            return _value;
        }
        const double dt = time - _lastTime;
        _lastTime = time;
        const double speed = (value - _value) / dt;
        _speed += Alpha(_dCutoff, dt) * (speed - _speed);
        const double cutoff = _minCutoff + _beta * std::abs(_speed);
        _value += Alpha(cutoff, dt) * (value - _value);
        return _value;
    }

private:
    static double Alpha(double cutoff, double dt) {
        const double tau = 1.0 / (2.0 * 3.14159265358979323846 * cutoff);
        return 1.0 / (1.0 + tau / dt);
    }

    double _minCutoff;
    double _beta;
    double _dCutoff;
    bool _bStarted = false;
    double _lastTime = 0.0;
    double _value = 0.0;
    double _speed = 0.0;
};

}  // namespace engine::ar
