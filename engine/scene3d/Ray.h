// Ray: an origin and a unit direction in world space, as cameras make them from screen points and
// ray casts take them.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    // The direction is normalised (a zero direction stays zero and hits nothing).
    Ray(const glm::vec3& from, const glm::vec3& dir)
        : origin(from),
          direction(glm::length(dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0.0f)) {}

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
