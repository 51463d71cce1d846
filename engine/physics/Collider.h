// Colliders: shapes that ray casts hit, placed by their object's transform. A BoxCollider and a
// SphereCollider are described in the object's local space (centre, size / radius; the sphere
// grows with the largest axis of the world scale); a MeshCollider hits the triangles of a mesh
// (its MeshRenderer's mesh unless one is set).
//
// Only enabled colliders on active objects are hit. Triggers are hit too unless the ray cast
// asks otherwise.
//
// Main thread only.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/scene3d/Bounds.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Ray.h"

namespace engine {

// Where a ray meets a collider: distance along the ray and the surface normal (world space).
struct ColliderHit {
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
};

class Collider : public Component {
    ORVELLA_COMPONENT(Collider)

public:
    bool bIsTrigger = false;

    // The first hit of `ray` (world space) within `maxDistance`, or nothing. A ray that starts
    // inside a box or sphere hits it at distance 0.
    virtual std::optional<ColliderHit> Raycast(const Ray& ray, float maxDistance) const = 0;
    // World-space box around the shape.
    virtual Bounds WorldBounds() const = 0;
};

class BoxCollider : public Collider {
    ORVELLA_COMPONENT(BoxCollider)

public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    std::optional<ColliderHit> Raycast(const Ray& ray, float maxDistance) const override;
    Bounds WorldBounds() const override;
};

class SphereCollider : public Collider {
    ORVELLA_COMPONENT(SphereCollider)

public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    std::optional<ColliderHit> Raycast(const Ray& ray, float maxDistance) const override;
    Bounds WorldBounds() const override;
    glm::vec3 WorldCenter() const;
    float WorldRadius() const;
};

class MeshCollider : public Collider {
    ORVELLA_COMPONENT(MeshCollider)

public:
    // Null: the mesh of the object's MeshRenderer or SkinnedMeshRenderer (bind pose).
    MeshPtr mesh;

    std::optional<ColliderHit> Raycast(const Ray& ray, float maxDistance) const override;
    Bounds WorldBounds() const override;
    const Mesh* EffectiveMesh() const;
};

}  // namespace engine
