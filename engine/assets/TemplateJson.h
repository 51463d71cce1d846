// JSON forms of the values templates carry: numbers, booleans, strings, vectors as arrays
// ([x, y], [x, y, z], [x, y, z, w]), colours as "#RRGGBB" / "#RRGGBBAA" or [r, g, b, a] in 0..1.
// FromJson answers false (leaving the value alone) when the JSON has the wrong shape.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

namespace engine {

bool FromJson(const nlohmann::json& j, float& out);
bool FromJson(const nlohmann::json& j, int& out);
bool FromJson(const nlohmann::json& j, bool& out);
bool FromJson(const nlohmann::json& j, std::string& out);
bool FromJson(const nlohmann::json& j, glm::vec2& out);
bool FromJson(const nlohmann::json& j, glm::vec3& out);
// Vectors and colours: an array of four numbers or a "#RRGGBB[AA]" string.
bool FromJson(const nlohmann::json& j, glm::vec4& out);

nlohmann::json ToJson(float v);
nlohmann::json ToJson(int v);
nlohmann::json ToJson(bool v);
nlohmann::json ToJson(const std::string& v);
nlohmann::json ToJson(const glm::vec2& v);
nlohmann::json ToJson(const glm::vec3& v);
nlohmann::json ToJson(const glm::vec4& v);

// "#RRGGBBAA" for a colour.
std::string ColorToHex(const glm::vec4& c);

}  // namespace engine
