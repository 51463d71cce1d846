#include "engine/core/Time.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

std::string Time::FormatSeconds(double seconds) {
    // Single precision like the game clock, so the text does not show digits the value lacks.
    return fmt::format("{:.7g}", static_cast<float>(seconds));
}

std::string Time::TimeText() const { return FormatSeconds(TimeSinceStartPrecise()); }

void Time::SetFixedDeltaTime(float step) {
    if (!(step > 0.0f) || !std::isfinite(step)) {
        Log::Warn("CORE: fixed step {} ignored; it stays {}", step, _fixedStep);
        return;
    }
    _fixedStep = step;
}

void Time::SetMaxDeltaTime(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Warn("CORE: maximum frame time {} ignored; it stays {}", seconds, _maxDelta);
        return;
    }
    _maxDelta = seconds;
}

}  // namespace engine
