/*
 * Builds indexed triangle meshes for simple solids and flat shapes and moves them into place.
 * Lathe sweeps a profile curve into a grid of vertices, and Ellipsoid, Sphere, Limb, Cone and
 * RoundedBox take their surfaces from it, while Annulus and FlatShape lay out two opposite faces
 * themselves. The builders return new meshes by value, Transformed works on a copy, and Append
 * changes the mesh it is called on. Triangles are wound counter-clockwise seen from outside, so
 * code that reorders or mirrors vertices has to keep that order.
 */
#include "tools/demo-content/Mesh.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvella {

// The other mesh's indices count from its own first vertex, so they are shifted by the number of
// vertices already here, read before the insert: with 4 vertices present, its index 2 becomes 6.
void Mesh::Append(const Mesh& other) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (auto i : other.indices) indices.push_back(base + i);
}

Mesh Mesh::Transformed(const glm::mat4& m) const {
    Mesh out = *this;
    // Plain multiplication by m would tilt normals off the surface under uneven scale; the inverse
    // transpose keeps them perpendicular. The upper 3x3 must be invertible, so no axis may be
    // scaled by zero.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring transform turns the winding inside out; flip it back.
    const bool flip = glm::determinant(glm::mat3(m)) < 0.0f;
    for (auto& v : out.vertices) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = nm * v.normal;
        const float len = glm::length(n);
        // A normal too short to normalise becomes straight up, which avoids dividing by nearly
        // zero.
        v.normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    if (flip) {
        // Adding to i instead of subtracting from size() keeps the unsigned bound right for an
        // empty index list, and an incomplete last triple is skipped.
        for (size_t i = 0; i + 2 < out.indices.size(); i += 3)
            std::swap(out.indices[i + 1], out.indices[i + 2]);
    }
    return out;
}

glm::vec3 Mesh::Min() const {
    glm::vec3 r(std::numeric_limits<float>::max());
    for (const auto& v : vertices) r = glm::min(r, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : r;
}

glm::vec3 Mesh::Max() const {
    // Starts at the most negative float, since numeric_limits<float>::min() is the smallest
    // positive normal value and would hide negative coordinates.
    glm::vec3 r(-std::numeric_limits<float>::max());
    for (const auto& v : vertices) r = glm::max(r, v.position);
    return vertices.empty() ? glm::vec3(0.0f) : r;
}

// Makes rings + 1 rows of segments + 1 vertices. The last column repeats the first column's
// positions with u = 1, so a texture does not run backwards across the seam. Both counts divide,
// so they must be at least 1.
Mesh Lathe(const std::function<glm::vec2(float)>& profile, int rings, int segments) {
    Mesh m;
    const float pi2 = glm::two_pi<float>();
    std::vector<glm::vec2> pts(rings + 1);
    for (int i = 0; i <= rings; ++i) pts[i] = profile(static_cast<float>(i) / rings);
    for (int i = 0; i <= rings; ++i) {
        // Profile tangent by central differences gives the normal in the (r, y) plane.
        const glm::vec2 prev = pts[std::max(i - 1, 0)];
        const glm::vec2 next = pts[std::min(i + 1, rings)];
        glm::vec2 tan = next - prev;
        if (glm::length(tan) < 1e-9f) tan = glm::vec2(0, 1);
        // Turning the tangent clockwise points the normal away from the axis when the profile
        // climbs: (0, 1) becomes (1, 0). A profile that runs downwards gets inward normals.
        glm::vec2 n2 = glm::normalize(glm::vec2(tan.y, -tan.x));
        for (int j = 0; j <= segments; ++j) {
            const float a = pi2 * static_cast<float>(j) / segments;
            const float c = std::cos(a), s = std::sin(a);
            Vertex v;
            v.position = glm::vec3(pts[i].x * s, pts[i].y, pts[i].x * c);
            v.normal = glm::normalize(glm::vec3(n2.x * s, n2.y, n2.x * c));
            v.uv =
                glm::vec2(static_cast<float>(j) / segments, 1.0f - static_cast<float>(i) / rings);
            m.vertices.push_back(v);
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint32_t>(i * row + j);
            const auto b = a + 1;
            const auto c = static_cast<std::uint32_t>((i + 1) * row + j);
            const auto d = c + 1;
            // Two triangles per grid cell. With segments = 4 a row holds 5 vertices, so i = 1, j =
            // 2 gives a = 7, b = 8, c = 12, d = 13 and the triangles 7, 8, 12 and 8, 13, 12.
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
    }
    return m;
}

Mesh Ellipsoid(glm::vec3 r, int rings, int segments) {
    Mesh unit = Lathe(
        [](float t) {
            // t runs over half a circle from pole to pole: 0 gives (0, -1), 0.5 gives (1, 0), 1
            // gives (0, 1).
            const float a = glm::pi<float>() * (t - 0.5f);
            return glm::vec2(std::cos(a), std::sin(a));
        },
        rings, segments);
    return unit.Transformed(glm::scale(glm::mat4(1.0f), r));
}

Mesh Sphere(float r, int rings, int segments) { return Ellipsoid(glm::vec3(r), rings, segments); }

Mesh Limb(glm::vec3 a, glm::vec3 b, float ra, float rb, int segments) {
    const float len = glm::length(b - a);
    const int capRings = 5;
    const int rings = capRings * 2 + 2;
    // Profile: hemisphere of ra at the bottom, straight taper, hemisphere of rb at the top.
    Mesh unit = Lathe(
        [&](float t) {
            // k is the row number, 0 to 12: up to 5 is the lower cap, 6 the middle of the taper, 7
            // and up the upper cap. Neighbouring branches give the same point where they meet, so
            // rounding in t * rings does no harm.
            const float k = t * rings;
            if (k <= capRings) {
                const float ang = glm::half_pi<float>() * (k / capRings - 1.0f);
                return glm::vec2(ra * std::cos(ang), ra * std::sin(ang));
            }
            if (k >= rings - capRings) {
                const float ang = glm::half_pi<float>() * ((k - (rings - capRings)) / capRings);
                return glm::vec2(rb * std::cos(ang), len + rb * std::sin(ang));
            }
            const float u = (k - capRings) / (rings - 2.0f * capRings);
            return glm::vec2(ra + (rb - ra) * u, len * u);
        },
        rings, segments);
    // With a and b in the same place there is no direction to normalise, so the limb stands
    // upright.
    glm::vec3 dir = len > 1e-6f ? (b - a) / len : glm::vec3(0, 1, 0);
    glm::vec3 up(0, 1, 0);
    glm::mat4 rot(1.0f);
    const float d = glm::dot(up, dir);
    // When dir is opposite to up their cross product vanishes and gives no axis, so X is used for
    // the half turn. When they nearly agree, the identity rotation stays.
    if (d < -0.9999f) {
        rot = glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(1, 0, 0));
    } else if (d < 0.9999f) {
        const glm::vec3 axis = glm::normalize(glm::cross(up, dir));
        rot = glm::rotate(glm::mat4(1.0f), std::acos(std::clamp(d, -1.0f, 1.0f)), axis);
    }
    return unit.Transformed(glm::translate(glm::mat4(1.0f), a) * rot);
}

Mesh Cone(float rBase, float rTop, float h, int segments) {
    // Lathe samples t at 0, 1/3, 2/3 and 1, and the limits 0.34 and 0.67 lie just above the inner
    // two. Both ends close at radius 0, and each rim is one row of vertices, so its normal is
    // shared between cap and side.
    return Lathe(
        [&](float t) {
            // Four rings: base centre, base rim, top rim, top centre.
            if (t < 0.34f) return glm::vec2(rBase * (t / 0.3333f), 0.0f);
            if (t < 0.67f)
                return glm::vec2(rBase + (rTop - rBase) * ((t - 0.3333f) / 0.3333f),
                                 h * ((t - 0.3333f) / 0.3333f));
            return glm::vec2(rTop * (1.0f - (t - 0.6667f) / 0.3333f), h);
        },
        3, segments);
}

Mesh RoundedBox(glm::vec3 size, float rc, int segments) {
    // A superellipsoid-like box: a sphere pushed out to the box with a rounded margin.
    Mesh s = Ellipsoid(glm::vec3(1.0f), segments * 4, segments * 4);
    const glm::vec3 half = size * 0.5f;
    // The margin comes off each half size and stops at zero. For size 2 and rc 0.25 the inner half
    // is 0.75, and a vertex facing +X lands at 0.75 + 0.25 = 1.
    const glm::vec3 inner = glm::max(half - glm::vec3(rc), glm::vec3(0.0f));
    for (auto& v : s.vertices) {
        const glm::vec3 n = v.normal;
        // Map the unit sphere point onto the inner box, then push out by rc along the normal.
        glm::vec3 p = glm::clamp(n * 10.0f, -glm::vec3(1.0f), glm::vec3(1.0f)) * inner;
        v.position = p + n * rc;
    }
    return s;
}

Mesh Annulus(float rInner, float rOuter, int segments) {
    Mesh m;
    const float pi2 = glm::two_pi<float>();
    for (int side = 0; side < 2; ++side) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float ny = side == 0 ? 1.0f : -1.0f;
        for (int j = 0; j <= segments; ++j) {
            const float a = pi2 * static_cast<float>(j) / segments;
            for (int k = 0; k < 2; ++k) {
                const float r = k == 0 ? rInner : rOuter;
                Vertex v;
                v.position = glm::vec3(r * std::sin(a), 0.0f, r * std::cos(a));
                v.normal = glm::vec3(0, ny, 0);
                v.uv = glm::vec2(static_cast<float>(k), static_cast<float>(j) / segments);
                m.vertices.push_back(v);
            }
        }
        for (int j = 0; j < segments; ++j) {
            // Even offsets are on the inner edge, odd ones on the outer. The second side has its
            // own vertices, because its normals point down, and reversed triangles.
            const auto a = base + static_cast<std::uint32_t>(j * 2);
            if (side == 0)
                m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            else
                m.indices.insert(m.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
    }
    return m;
}

Mesh FlatShape(const std::function<float(float)>& radiusAtAngle, int segments, float thickness) {
    Mesh m;
    const float pi2 = glm::two_pi<float>();
    for (int side = 0; side < 2; ++side) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float ny = side == 0 ? 1.0f : -1.0f;
        Vertex c;
        c.position = glm::vec3(0, ny * thickness * 0.5f, 0);
        c.normal = glm::vec3(0, ny, 0);
        c.uv = glm::vec2(0.5f);
        m.vertices.push_back(c);
        for (int j = 0; j <= segments; ++j) {
            const float a = pi2 * static_cast<float>(j) / segments;
            // Called for both faces and at 0 as well as at a full turn, so the function should
            // return the same radius at those two angles for the outline to close.
            const float r = radiusAtAngle(a);
            Vertex v;
            v.position = glm::vec3(r * std::cos(a), ny * thickness * 0.5f, -r * std::sin(a));
            v.normal = glm::vec3(0, ny, 0);
            v.uv = glm::vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
            m.vertices.push_back(v);
        }
        for (int j = 0; j < segments; ++j) {
            const auto a = base + 1 + static_cast<std::uint32_t>(j);
            if (side == 0)
                m.indices.insert(m.indices.end(), {base, a, a + 1});
            else
                m.indices.insert(m.indices.end(), {base, a + 1, a});
        }
    }
    return m;
}

glm::mat4 Trs(glm::vec3 t, glm::vec3 eulerDeg, glm::vec3 s) {
    const glm::vec3 r = glm::radians(eulerDeg);
    // Yaw, then pitch, then roll (Y-X-Z), the order the content's Euler angles use.
    const glm::mat4 rot = glm::eulerAngleYXZ(r.y, r.x, r.z);
    // The rightmost factor acts first: scale, then rotation, then translation. With t = (1, 0, 0),
    // no rotation and s = 2, the point (1, 0, 0) goes to (3, 0, 0).
    return glm::translate(glm::mat4(1.0f), t) * rot * glm::scale(glm::mat4(1.0f), s);
}

}  // namespace orvella
