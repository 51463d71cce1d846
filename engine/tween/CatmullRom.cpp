/*
 * Turns a list of points into a smooth curve and lets callers move along it at even speed. The
 * constructor samples each span and records the running length up to each sample; PointAt then
 * looks up a distance in that table and interpolates linearly between two samples. The table is
 * built once, so later lookups don't evaluate the curve again.
 */
#include "engine/tween/CatmullRom.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace engine {

glm::vec3 CatmullRomPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                          const glm::vec3& p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    // At t = 0 only the p1 term is left, and at t = 1 the terms for p0, p1 and p3 cancel to leave
    // p2, so neighbouring spans meet at their shared point.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

CatmullRomPath::CatmullRomPath(std::span<const glm::vec3> points, int resolution)
    : _points(points.begin(), points.end()) {
    if (_points.empty()) {
        return;
    }
    resolution = std::max(resolution, 1);
    // The first point is added once and each span starts at i = 1, so shared points are not
    // doubled: 3 points at resolution 10 give 21 samples.
    _samples.push_back(_points.front());
    for (std::size_t s = 0; s + 1 < _points.size(); ++s) {
        for (int i = 1; i <= resolution; ++i) {
            _samples.push_back(SpanPoint(s, static_cast<float>(i) / resolution));
        }
    }
    _cumulative.assign(_samples.size(), 0.0f);
    for (std::size_t i = 1; i < _samples.size(); ++i) {
        _cumulative[i] = _cumulative[i - 1] + glm::distance(_samples[i - 1], _samples[i]);
    }
    _length = _cumulative.back();
}

glm::vec3 CatmullRomPath::SpanPoint(std::size_t span, float u) const {
    const std::size_t n = _points.size();
    if (n == 0) {
        return glm::vec3(0.0f);
    }
    if (n == 1 || span + 1 >= n) {
        return _points.back();
    }
    const glm::vec3& p1 = _points[span];
    const glm::vec3& p2 = _points[span + 1];
    // Mirror the neighbours at the ends so the curve leaves the first point towards the second.
    const glm::vec3 p0 = span == 0 ? p1 + (p1 - p2) : _points[span - 1];
    const glm::vec3 p3 = span + 2 < n ? _points[span + 2] : p2 + (p2 - p1);
    return CatmullRomPoint(p0, p1, p2, p3, u);
}

glm::vec3 CatmullRomPath::PointAt(float t) const {
    if (_samples.empty()) {
        return glm::vec3(0.0f);
    }
    // A zero length means a single point or points that all coincide.
    if (_length <= 0.0f || t <= 0.0f) {
        return _samples.front();
    }
    if (t >= 1.0f) {
        return _samples.back();
    }
    const float target = t * _length;
    // Finds the first sample at or beyond the target; the minimum of 1 keeps i - 1 valid. With
    // cumulative lengths 0, 2, 6 and t = 0.5 the target is 3, so i = 2 and f = (3 - 2) / 4 = 0.25.
    auto it = std::lower_bound(_cumulative.begin(), _cumulative.end(), target);
    const std::size_t i =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - _cumulative.begin(), 1));
    const float segment = _cumulative[i] - _cumulative[i - 1];
    const float f = segment > 0.0f ? (target - _cumulative[i - 1]) / segment : 0.0f;
    return _samples[i - 1] + (_samples[i] - _samples[i - 1]) * f;
}

}  // namespace engine
