/*
 * Answers ray casts and world bounds for box, sphere and mesh colliders. Box and mesh tests move
 * the ray into the object's local space through toLocal, intersect there, and bring the distance
 * back with `toWorld` and the normal back with worldNormal. The sphere is tested directly in world
 * space with a scaled centre and radius. Distances are compared with maxDistance in world units,
 * and a miss is an empty optional.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// The ray in the object's local space; `scale` turns a local distance into a world one.
struct LocalRay {
    Ray ray;
    float toWorld = 1.0f;
};

// The direction is transformed with w = 0 so that translation does not affect it. Its length `len`
// says how many local units one world unit covers along the ray. For an object scaled by 2 it is
// 0.5, so `toWorld` is 2 and a local hit at 3 lies at world distance 6.
std::optional<LocalRay> toLocal(const Transform& t, const Ray& world) {
    const glm::mat4 inv = t.WorldToLocalMatrix();
    const glm::vec3 o = glm::vec3(inv * glm::vec4(world.origin, 1.0f));
    const glm::vec3 d = glm::vec3(inv * glm::vec4(world.direction, 0.0f));
    const float len = glm::length(d);
    // Written as a negated comparison so that NaN is refused too.
    if (!(len > 0.0f) || !std::isfinite(len)) {
        return std::nullopt;  // a collapsed (zero-scale) object cannot be hit
    }
    return LocalRay{Ray(o, d), 1.0f / len};
}

// Under uneven scale this keeps the normal perpendicular to the surface: with scale (2, 1, 1), a
// local (1, 1, 0) points along (0.5, 1, 0). The input need not have unit length, and a zero vector
// stays zero.
glm::vec3 worldNormal(const Transform& t, const glm::vec3& local) {
    // Normals transform with the inverse transpose.
    const glm::mat3 m = glm::transpose(glm::mat3(t.WorldToLocalMatrix()));
    const glm::vec3 n = m * local;
    const float len = glm::length(n);
    return len > 0.0f ? n / len : glm::vec3(0.0f);
}

}  // namespace

// ---- box ----------------------------------------------------------------------------------------

std::optional<ColliderHit> BoxCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Transform& t = GetTransform();
    auto local = toLocal(t, ray);
    if (!local) {
        return std::nullopt;
    }
    // The absolute size makes a negative size behave like its positive counterpart, here and in
    // WorldBounds.
    const Bounds box(center, glm::abs(size));
    auto d = box.IntersectRay(local->ray);
    if (!d) {
        return std::nullopt;
    }
    const float distance = *d * local->toWorld;
    if (distance > maxDistance) {
        return std::nullopt;
    }
    // The face entered: the axis where the hit point lies on the box surface.
    const glm::vec3 p = local->ray.GetPoint(*d) - box.center;
    glm::vec3 n(0.0f);
    float best = -1.0f;
    // Each coordinate is measured as a fraction of the half-size, and the largest wins. With
    // extents (1, 2, 1) and a hit at (0.5, 2, 0.1) the fractions are 0.5, 1 and 0.1, so the normal
    // is +y. On an edge the lower axis is kept.
    for (int axis = 0; axis < 3; ++axis) {
        // The floor keeps the division defined for a box with no thickness along this axis.
        const float e = std::max(box.extents[axis], 1e-12f);
        const float f = std::abs(p[axis]) / e;
        if (f > best) {
            best = f;
            n = glm::vec3(0.0f);
            n[axis] = p[axis] < 0.0f ? -1.0f : 1.0f;
        }
    }
    return ColliderHit{distance, worldNormal(t, n)};
}

Bounds BoxCollider::WorldBounds() const {
    return Bounds(center, glm::abs(size)).Transformed(GetTransform().LocalToWorldMatrix());
}

// ---- sphere -------------------------------------------------------------------------------------

glm::vec3 SphereCollider::WorldCenter() const { return GetTransform().TransformPoint(center); }

// The largest axis scale is used, so an unevenly scaled object still has a round collider: radius
// 0.5 with scale (1, 3, 2) gives 1.5. Absolute values cover mirrored objects.
float SphereCollider::WorldRadius() const {
    const glm::vec3 s = glm::abs(GetTransform().LossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

std::optional<ColliderHit> SphereCollider::Raycast(const Ray& ray, float maxDistance) const {
    if (glm::length(ray.direction) == 0.0f) {
        return std::nullopt;
    }
    const glm::vec3 c = WorldCenter();
    const float r = WorldRadius();
    const glm::vec3 oc = ray.origin - c;
    // These are the terms of the ray-sphere quadratic with the squared direction length taken as
    // 1, so the direction must have unit length. From (0, 0, -5) along +z to a unit sphere at the
    // origin, b = -5, cc = 24 and disc = 1, which gives distance 4.
    const float b = glm::dot(oc, ray.direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0.0f) {
        // Starts inside.
        const float len = glm::length(oc);
        // The normal points from the centre to the start, or back along the ray when the start is
        // the centre itself.
        return ColliderHit{0.0f, len > 0.0f ? oc / len : -ray.direction};
    }
    const float disc = b * b - cc;
    // A negative `disc` means the line misses. As the start is outside here, a positive `b` means
    // the ray is heading away.
    if (disc < 0.0f || b > 0.0f) {
        return std::nullopt;
    }
    const float distance = -b - std::sqrt(disc);
    if (distance > maxDistance) {
        return std::nullopt;
    }
    return ColliderHit{distance, glm::normalize(ray.GetPoint(distance) - c)};
}

Bounds SphereCollider::WorldBounds() const {
    return Bounds(WorldCenter(), glm::vec3(WorldRadius() * 2.0f));
}

// ---- mesh ---------------------------------------------------------------------------------------

const Mesh* MeshCollider::EffectiveMesh() const {
    if (mesh) {
        return mesh.get();
    }
    if (auto* r = GetComponent<MeshRenderer>(); r != nullptr && r->mesh) {
        return r->mesh.get();
    }
    if (auto* r = GetComponent<SkinnedMeshRenderer>(); r != nullptr && r->mesh) {
        return r->mesh.get();
    }
    return nullptr;
}

std::optional<ColliderHit> MeshCollider::Raycast(const Ray& ray, float maxDistance) const {
    const Mesh* m = EffectiveMesh();
    if (m == nullptr) {
        return std::nullopt;
    }
    const Transform& t = GetTransform();
    auto local = toLocal(t, ray);
    // The bounds test spares the walk over all triangles when the ray misses the mesh altogether.
    if (!local || !m->GetBounds().IntersectRay(local->ray)) {
        return std::nullopt;
    }
    const auto& pos = m->Positions();
    const auto& idx = m->Indices();
    const std::size_t n = pos.size();
    const glm::vec3 o = local->ray.origin;
    const glm::vec3 dir = local->ray.direction;
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 bestNormal(0.0f);
    // Möller–Trumbore, both faces count.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n) {
            continue;
        }
        const glm::vec3& a = pos[idx[i]];
        const glm::vec3 e1 = pos[idx[i + 1]] - a;
        const glm::vec3 e2 = pos[idx[i + 2]] - a;
        const glm::vec3 p = glm::cross(dir, e2);
        const float det = glm::dot(e1, p);
        // Near zero, the ray runs parallel to the triangle or the triangle has no area, and 1 /
        // det would be useless.
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const float inv = 1.0f / det;
        const glm::vec3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        // `u` and `v` are the weights of the second and third corner; the hit is inside when
        // neither is negative and their sum is at most 1.
        if (u < 0.0f || u > 1.0f) {
            continue;
        }
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(dir, q) * inv;
        if (v < 0.0f || u + v > 1.0f) {
            continue;
        }
        const float d = glm::dot(e2, q) * inv;
        // Hits behind the origin are dropped, and on equal distances the earlier triangle stays.
        // Comparing local distances is enough, as one factor converts them all.
        if (d >= 0.0f && d < best) {
            best = d;
            // Outward for the winding of front faces, turned to face the ray.
            glm::vec3 fn = glm::cross(e2, e1);
            if (glm::dot(fn, dir) > 0.0f) {
                fn = -fn;
            }
            // Left unnormalised, because worldNormal scales it to unit length.
            bestNormal = fn;
        }
    }
    // Still infinite means that no triangle was hit.
    if (!std::isfinite(best)) {
        return std::nullopt;
    }
    const float distance = best * local->toWorld;
    if (distance > maxDistance) {
        return std::nullopt;
    }
    return ColliderHit{distance, worldNormal(t, bestNormal)};
}

Bounds MeshCollider::WorldBounds() const {
    const Mesh* m = EffectiveMesh();
    const glm::mat4& world = GetTransform().LocalToWorldMatrix();
    // Without a mesh the result is a zero-size box at the object's position, so callers still get
    // a valid place.
    return m != nullptr ? m->GetBounds().Transformed(world)
                        : Bounds(GetTransform().Position(), glm::vec3(0.0f));
}

}  // namespace engine
