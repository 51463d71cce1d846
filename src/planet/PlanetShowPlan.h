// The arithmetic of the planet size show, free of scene objects: the waits of its sequences from
// the planet table's timers, the orthographic sizes of its comparison steps, and the places the
// bodies fly through. PlanetPanel plays them.
//
// Table fields (the body's planet record): AnimTimers entry 0 is the length of the first zoom
// (T0), entry 1 the time at which the second comparison starts (T1); the z of camPosList entries
// 0 and 1 are the orthographic sizes of the two comparison steps (C0, C1).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace orvella::planet {

// How a body's show compares it: by its table's PlanetType.
enum class ShowType { SmallerBodies, BiggerBodies, Markers, Unknown };
ShowType ShowTypeOf(std::string_view planetType);

// Where comparison bodies enter: far to the right, above and behind the body.
inline const glm::vec3 ENTRY_POINT(900.0f, 100.0f, 300.0f);
// Every flight lasts 2 s on a Catmull-Rom path of resolution 10.
inline constexpr float FLIGHT_SECONDS = 2.0f;
inline constexpr int FLIGHT_RESOLUTION = 10;

// The path of the first comparison body after it was put at ENTRY_POINT: a bend towards the
// body, then its place.
std::array<glm::vec3, 2> FirstFlight(const glm::vec3& end);
// The second comparison body enters at twice ENTRY_POINT.
glm::vec3 SecondEntryPoint();
std::array<glm::vec3, 2> SecondFlight(const glm::vec3& end);

// T0, or `fallback` without timers.
float FirstZoomSeconds(const std::vector<float>& timers, float fallback);
// The wait after the first fly-in of the bigger-bodies show: T1 − T0 − 2.5 s, 0.5 s less when the
// body is more than half the comparison body's size; 0.5 s with fewer than two timers. Never
// below 0.
float BiggerBodiesWait(const std::vector<float>& timers, bool bodyIsBig);
// The same for the smaller-bodies show: T1 − T0 − 2 s; 0.5 s with fewer than two timers.
float SmallerBodiesWait(const std::vector<float>& timers);
// The orthographic size of comparison step `index` (the z of camPosList's entry); `fallback`
// when the table has no such entry or it is not a positive size.
float StepSize(const std::vector<glm::vec3>& camPosList, std::size_t index, float fallback);

}  // namespace orvella::planet
