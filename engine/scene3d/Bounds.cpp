/*
 * Box arithmetic on a centre and half extents: growing, overlap tests, transforming and ray hits.
 * Growing goes through the min and max corners and back by FromMinMax, while the overlap tests
 * compare centre distances with extents directly.
 */
#include "engine/scene3d/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Expects min <= max on each axis; swapped corners give negative extents, and such a box contains
// no point.
Bounds Bounds::FromMinMax(const glm::vec3& min, const glm::vec3& max) {
    Bounds b;
    b.center = (min + max) * 0.5f;
    b.extents = (max - min) * 0.5f;
    return b;
}

// A default Bounds is a point at the origin, so growing one keeps the origin inside; start from
// the first point instead when that is unwanted.
void Bounds::Encapsulate(const glm::vec3& point) {
    *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const glm::vec3& point) const {
    const glm::vec3 d = glm::abs(point - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Boxes overlap when their centres are no further apart than the summed extents on all three axes;
// touching faces count.
bool Bounds::Intersects(const Bounds& other) const {
    const glm::vec3 d = glm::abs(other.center - center);
    const glm::vec3 e = extents + other.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const glm::mat4& matrix) const {
    // Centre moves with the matrix; the extents grow by the absolute rotated axes.
    const glm::vec3 c = glm::vec3(matrix * glm::vec4(center, 1.0f));
    glm::vec3 e(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // matrix[axis] is the image of that axis. A unit cube's extents of 0.5 turned 45° about Y
        // become about 0.707 on x and z, so repeated transforms can keep enlarging the box.
        e += glm::abs(glm::vec3(matrix[axis])) * extents[axis];
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
    // Slab test. Axes the ray runs parallel to must already hold the origin.
    const glm::vec3 lo = Min();
    const glm::vec3 hi = Max();
    // Starting at 0 gives 0 for an origin inside and rejects boxes wholly behind it, whose tFar is
    // negative.
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        if (std::abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (lo[axis] - o) / d;
        float t1 = (hi[axis] - o) / d;
        // A ray running towards negative values meets the high side first: from 6 with direction
        // -1, the slab 2..4 gives 4 and 2, swapped to 2 and 4.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) {
            return std::nullopt;
        }
    }
    // With no direction every axis counts as parallel, so an origin inside the box would otherwise
    // get this far and report a hit.
    if (glm::length(ray.direction) == 0.0f) {
        return std::nullopt;
    }
    return tNear;
}

}  // namespace engine
