// Triangle meshes for the generated models: a few smooth primitives (lathe surfaces, ellipsoids,
// tapered limbs, rounded boxes, discs) that the figure builders combine into toy-like shapes.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace orvella {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    void Append(const Mesh& other);
    // Applies an affine transform; normals go through the inverse transpose.
    Mesh Transformed(const glm::mat4& m) const;
    glm::vec3 Min() const;
    glm::vec3 Max() const;
};

// A surface of revolution about +Y: profile(t) gives (radius, y) for t in [0, 1], bottom to top.
// Ends with a radius near zero close the surface. u runs around, v along the profile.
Mesh Lathe(const std::function<glm::vec2(float)>& profile, int rings, int segments);

// Ellipsoid centred at the origin with radii r.
Mesh Ellipsoid(glm::vec3 r, int rings = 14, int segments = 20);
Mesh Sphere(float r, int rings = 14, int segments = 20);

// A rounded limb from a to b: radius ra at a, rb at b, with hemispherical ends.
Mesh Limb(glm::vec3 a, glm::vec3 b, float ra, float rb, int segments = 14);

// A cone (or frustum when rTop > 0) from y = 0 to y = h along +Y, closed at the base.
Mesh Cone(float rBase, float rTop, float h, int segments = 16);

// An axis-aligned box with rounded corners (radius rc), centred at the origin.
Mesh RoundedBox(glm::vec3 size, float rc, int segments = 4);

// A flat ring in the XZ plane (both faces), inner radius 0 gives a disc.
Mesh Annulus(float rInner, float rOuter, int segments = 64);

// A flat leaf or wing in the XZ plane: an outline from a function of angle, both faces.
Mesh FlatShape(const std::function<float(float)>& radiusAtAngle, int segments = 40,
               float thickness = 0.01f);

glm::mat4 Trs(glm::vec3 t, glm::vec3 eulerDeg = glm::vec3(0.0f), glm::vec3 s = glm::vec3(1.0f));

}  // namespace orvella
