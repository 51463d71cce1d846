/*
 * Holds triangle geometry that is replaced one whole array at a time, each setter bumping the
 * version. Setters don't check the arrays against each other, so a mesh may be inconsistent while
 * it is being filled; IsValid() judges the finished whole. Positions and indices must both be in
 * place before RecalculateNormals(). The ready-made shapes build local arrays and hand them over
 * through the same setters.
 */
#include "engine/scene3d/Mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

// Without sub-meshes, index 0 covers the full list. An index past the end gives an empty range, so
// a caller draws nothing rather than reading out of bounds.
SubMesh Mesh::GetSubMesh(std::size_t index) const {
    if (_subMeshes.empty()) {
        return index == 0 ? SubMesh{0, static_cast<std::uint32_t>(_indices.size())} : SubMesh{};
    }
    return index < _subMeshes.size() ? _subMeshes[index] : SubMesh{};
}

// The other streams stay as they are: after a change of vertex count, IsValid() fails until the
// non-empty ones are replaced too.
void Mesh::SetPositions(std::vector<glm::vec3> positions) {
    _positions = std::move(positions);
    RecalculateBounds();
    MarkChanged();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    _normals = std::move(normals);
    MarkChanged();
}

void Mesh::SetUv0(std::vector<glm::vec2> uv) {
    _uv0 = std::move(uv);
    MarkChanged();
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
    _colors = std::move(colors);
    MarkChanged();
}

void Mesh::SetSkin(std::vector<glm::u16vec4> joints, std::vector<glm::vec4> weights) {
    _joints = std::move(joints);
    _weights = std::move(weights);
    MarkChanged();
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices) {
    // Taken before the move below, which may leave `indices` empty.
    const auto count = static_cast<std::uint32_t>(indices.size());
    SetIndices(std::move(indices), {SubMesh{0, count}});
}

void Mesh::SetIndices(std::vector<std::uint32_t> indices, std::vector<SubMesh> subMeshes) {
    _indices = std::move(indices);
    _subMeshes = std::move(subMeshes);
    MarkChanged();
}

// Doesn't bump the version, as the vertex data stays the same. No positions give a default box.
void Mesh::RecalculateBounds() {
    if (_positions.empty()) {
        _bounds = {};
        return;
    }
    // Starting from a real position rather than zero keeps the origin out of the box: x values 2
    // and 5 give 2..5, not 0..5.
    glm::vec3 lo = _positions.front();
    glm::vec3 hi = lo;
    for (const glm::vec3& p : _positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    _bounds = Bounds::FromMinMax(lo, hi);
}

// Sums the face normals at each vertex, then normalises. Smoothing follows shared indices, not
// equal positions, so duplicated vertices along a hard edge keep separate normals.
void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(_positions.size(), glm::vec3(0.0f));
    const std::size_t n = _positions.size();
    // Adding to `i` instead of subtracting from the unsigned size avoids a wrap on an empty list;
    // one or two leftover indices are ignored.
    for (std::size_t i = 0; i + 2 < _indices.size(); i += 3) {
        const std::uint32_t a = _indices[i];
        const std::uint32_t b = _indices[i + 1];
        const std::uint32_t c = _indices[i + 2];
        // Triangles with an index out of range are skipped, so this can run on a mesh that
        // IsValid() would reject.
        if (a >= n || b >= n || c >= n) {
            continue;
        }
        // Front faces wind counter-clockwise on screen in a left-handed world, so the outward
        // normal is (c - a) × (b - a). Its length is twice the area: larger faces weigh more.
        const glm::vec3 face =
            glm::cross(_positions[c] - _positions[a], _positions[b] - _positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (glm::vec3& v : normals) {
        const float len = glm::length(v);
        // Vertices with no triangle, or whose faces cancel out or have no area, point up instead
        // of dividing by zero.
        v = len > 0.0f ? v / len : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    SetNormals(std::move(normals));
}

bool Mesh::IsValid() const {
    const std::size_t n = _positions.size();
    auto sized = [n](const auto& v) { return v.empty() || v.size() == n; };
    // Joints and weights must also match each other, so one without the other is invalid.
    if (!sized(_normals) || !sized(_uv0) || !sized(_colors) || !sized(_joints) ||
        !sized(_weights) || _joints.size() != _weights.size()) {
        return false;
    }
    if (_indices.size() % 3 != 0) {
        return false;
    }
    for (std::uint32_t i : _indices) {
        if (i >= n) {
            return false;
        }
    }
    for (const SubMesh& s : _subMeshes) {
        // The sum is made in 64 bits: in 32 bits, start 4294967295 plus count 3 would wrap to 2
        // and pass.
        if (static_cast<std::uint64_t>(s.indexStart) + s.indexCount > _indices.size() ||
            s.indexCount % 3 != 0) {
            return false;
        }
    }
    return true;
}

// Corners are not shared between faces, since each face needs its own normal and UVs: 24 vertices
// and 36 indices.
std::shared_ptr<Mesh> Mesh::CreateCube() {
    auto mesh = std::make_shared<Mesh>("Cube");
    std::vector<glm::vec3> pos;
    std::vector<glm::vec3> nrm;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    // One quad per face; u to the right and v up as seen from outside.
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    // Each up vector is perpendicular to the normal at the same index; the cross product below
    // relies on this for a unit-length right vector.
    const glm::vec3 ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}};
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 n = normals[f];
        const glm::vec3 up = ups[f];
        // Left-handed world: a viewer looking along -n has right = up × (-n) = n × up.
        const glm::vec3 right = glm::cross(n, up);
        const auto base = static_cast<std::uint32_t>(pos.size());
        const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const glm::vec2& c : corners) {
            // For the +X face, up is +Y and right is +Z, so corner (0, 0) lands at (0.5, -0.5,
            // -0.5).
            pos.push_back(0.5f * n + (c.x - 0.5f) * right + (c.y - 0.5f) * up);
            nrm.push_back(n);
            uv.push_back(c);
        }
        // Counter-clockwise on screen seen from outside: the winding of front faces.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetPositions(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetUv0(std::move(uv));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

// Builds a grid of (segments + 1) × (rings + 1) vertices, 561 with the defaults. Smaller arguments
// are raised to 3 segments and 2 rings, the least that encloses a volume.
std::shared_ptr<Mesh> Mesh::CreateSphere(int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto mesh = std::make_shared<Mesh>("Sphere");
    std::vector<glm::vec3> pos;
    std::vector<glm::vec3> nrm;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float theta = v * glm::pi<float>();  // from the south pole up
        // The last column repeats the first one's positions with u = 1, so the texture doesn't run
        // backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float phi = u * glm::two_pi<float>();
            // Ring 0 gives (0, -1, 0). On the equator u = 0 faces -Z and u = 0.25 faces -X. The
            // vector has unit length, so it serves as the normal, and half of it as the position.
            const glm::vec3 n(-std::sin(theta) * std::sin(phi), -std::cos(theta),
                              -std::sin(theta) * std::cos(phi));
            pos.push_back(n * 0.5f);
            nrm.push_back(n);
            uv.push_back({u, v});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a =
                static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + stride;
            // Two triangles per grid cell. In the first and last rows one of them collapses at the
            // pole; these have no area but still count in TriangleCount().
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    mesh->SetPositions(std::move(pos));
    mesh->SetNormals(std::move(nrm));
    mesh->SetUv0(std::move(uv));
    mesh->SetIndices(std::move(idx));
    return mesh;
}

// The four vertices share one normal, and the quad can't be seen from +Z if back faces are culled.
std::shared_ptr<Mesh> Mesh::CreateQuad() {
    auto mesh = std::make_shared<Mesh>("Quad");
    mesh->SetPositions({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
    mesh->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
    mesh->SetUv0({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Counter-clockwise on screen seen from -Z, the side it faces.
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    return mesh;
}

}  // namespace engine
