/*
 * Pure choices and arithmetic for the size show: results depend only on the arguments and fixed
 * constants, and lists that are too short lead to fallbacks instead of out-of-range reads.
 */
#include "src/planet/PlanetShowPlan.h"

#include <algorithm>

namespace orvella::planet {

ShowType ShowTypeOf(std::string_view planetType) {
    if (planetType == "0") return ShowType::SmallerBodies;
    if (planetType == "1") return ShowType::BiggerBodies;
    if (planetType == "2") return ShowType::Markers;
    return ShowType::Unknown;
}

std::array<glm::vec3, 2> FirstFlight(const glm::vec3& end) {
    const glm::vec3& s = ENTRY_POINT;
    return {glm::vec3(s.x / 3.0f, s.y / 2.0f, s.z / 4.0f), end};
}

glm::vec3 SecondEntryPoint() { return 2.0f * ENTRY_POINT; }

std::array<glm::vec3, 2> SecondFlight(const glm::vec3& end) {
    return {glm::vec3(600.0f, 100.0f, 150.0f), end};
}

float FirstZoomSeconds(const std::vector<float>& timers, float fallback) {
    return timers.empty() ? fallback : std::max(0.0f, timers[0]);
}

float BiggerBodiesWait(const std::vector<float>& timers, bool bodyIsBig) {
    if (timers.size() < 2) return 0.5f;
    // Timers {3, 8} give 8 - 3 - 2.5 = 2.5 s, or 2 s for a big body; a negative result is clamped
    // to 0 below.
    const float wait = timers[1] - timers[0] - 2.5f - (bodyIsBig ? 0.5f : 0.0f);
    return std::max(0.0f, wait);
}

float SmallerBodiesWait(const std::vector<float>& timers) {
    if (timers.size() < 2) return 0.5f;
    return std::max(0.0f, timers[1] - timers[0] - 2.0f);
}

float StepSize(const std::vector<glm::vec3>& camPosList, std::size_t index, float fallback) {
    // Written as a negated "greater than" so that a NaN z also takes the fallback; "z <= 0" would
    // let it through.
    if (index >= camPosList.size() || !(camPosList[index].z > 0.0f)) return fallback;
    return camPosList[index].z;
}

}  // namespace orvella::planet
