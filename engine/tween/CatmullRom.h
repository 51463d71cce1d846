// Catmull-Rom paths through 3D points: the curve passes through every point, with the end
// tangents taken from a mirrored extra point so the path starts and ends on its first and last
// points. Tweens along a path sample it into `resolution` segments per span and move at constant
// speed over the sampled length.
#pragma once

#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

// The uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1).
glm::vec3 CatmullRomPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                          const glm::vec3& p3, float t);

class CatmullRomPath {
public:
    CatmullRomPath() = default;
    // resolution: samples per span between two points (at least 1).
    CatmullRomPath(std::span<const glm::vec3> points, int resolution = 10);

    // The point at fraction `t` of the path's length (0 → first point, 1 → last point).
    glm::vec3 PointAt(float t) const;
    // The curve of span i (between points i and i+1) at local parameter u.
    glm::vec3 SpanPoint(std::size_t span, float u) const;
    float Length() const { return _length; }
    const std::vector<glm::vec3>& Samples() const { return _samples; }
    bool Empty() const { return _points.empty(); }

private:
    std::vector<glm::vec3> _points;
    std::vector<glm::vec3> _samples;
    std::vector<float> _cumulative;  // length from the start to each sample
    float _length = 0.0f;
};

}  // namespace engine
