// Bounds: an axis-aligned box by centre and half extents (meshes, renderers, colliders).
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/scene3d/Ray.h"

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size on each axis

    Bounds() = default;
    Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max);

    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }

    // Grows to include the point / the other box.
    void Encapsulate(const glm::vec3& point);
    void Encapsulate(const Bounds& other);
    bool Contains(const glm::vec3& point) const;
    bool Intersects(const Bounds& other) const;
    // The box around this box after `matrix` (its eight corners transformed).
    Bounds Transformed(const glm::mat4& matrix) const;
    // Distance along the ray to where it enters the box (0 when it starts inside), or nothing.
    std::optional<float> IntersectRay(const Ray& ray) const;

    bool operator==(const Bounds&) const = default;
};

}  // namespace engine
