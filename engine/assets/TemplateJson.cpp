/*
 * Converts template values between JSON and C++ types, in pairs of FromJson and ToJson overloads.
 * Each reader checks the whole value before it assigns `out`, so a caller's default survives a
 * failed read. Floats and vector elements go through toFloat, which gives them the same range
 * check.
 */
#include "engine/assets/TemplateJson.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {
namespace {
// A JSON number as a finite float (a double past the float range is refused rather than
// converted, which would be undefined).
bool toFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}
// Needs exactly N elements, so [1, 2] is refused for a vec3. Filling a local first keeps `out`
// whole when a later element is bad.
template <int N, typename V>
bool readArray(const nlohmann::json& j, V& out) {
    if (!j.is_array() || j.size() != N) {
        return false;
    }
    V v{};
    for (int i = 0; i < N; ++i) {
        if (!toFloat(j[i], v[i])) {
            return false;
        }
    }
    out = v;
    return true;
}
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool FromJson(const nlohmann::json& j, float& out) { return toFloat(j, out); }
bool FromJson(const nlohmann::json& j, int& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined. Fractions are cut toward zero: 3.7 gives 3.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
}
bool FromJson(const nlohmann::json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool FromJson(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
bool FromJson(const nlohmann::json& j, glm::vec2& out) { return readArray<2>(j, out); }
bool FromJson(const nlohmann::json& j, glm::vec3& out) { return readArray<3>(j, out); }
bool FromJson(const nlohmann::json& j, glm::vec4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Starting at one makes a colour without alpha digits opaque.
        glm::vec4 c(1.0f);
        for (std::size_t i = 1; i + 1 < s.size(); i += 2) {
            const int hi = hex(s[i]);
            const int lo = hex(s[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // i runs 1, 3, 5 (and 7), so i / 2 gives channels 0 to 3. "#FF8000" becomes 1, 128 /
            // 255 (about 0.502), 0, with alpha 1.
            c[static_cast<int>(i / 2)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = c;
        return true;
    }
    return readArray<4>(j, out);
}

nlohmann::json ToJson(float v) { return v; }
nlohmann::json ToJson(int v) { return v; }
nlohmann::json ToJson(bool v) { return v; }
nlohmann::json ToJson(const std::string& v) { return v; }
nlohmann::json ToJson(const glm::vec2& v) { return {v.x, v.y}; }
nlohmann::json ToJson(const glm::vec3& v) { return {v.x, v.y, v.z}; }
// Written as an array even for colours, which keeps values outside 0..1 that the hex form can't
// hold.
nlohmann::json ToJson(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

std::string ColorToHex(const glm::vec4& c) {
    // Clamping keeps each channel at two digits, so the text always fits `buf`: '#', eight digits
    // and the terminator. 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

}  // namespace engine
