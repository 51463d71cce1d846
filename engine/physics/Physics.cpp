/*
 * Answers ray queries by walking a scene's colliders and keeping either the nearest hit or all of
 * them. Both kinds of query share one collecting pass, which filters colliders by activity,
 * trigger flag and layer before asking each for its own intersection. The gravity vector is one
 * process-wide value that rigid bodies read as they step, so a change counts from the next step
 * on.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {

glm::vec3& gravity() {
    static glm::vec3 g(0.0f, -9.81f, 0.0f);
    return g;
}

// Every hit within reach, unsorted.
std::vector<RaycastHit> collect(const Ray& ray, const RaycastOptions& options, bool closestOnly) {
    std::vector<RaycastHit> hits;
    const Scene* scene = options.scene != nullptr ? options.scene : Scene::Active();
    // The negated comparison also turns away a NaN distance, while infinity passes.
    if (scene == nullptr || glm::length(ray.direction) == 0.0f || !(options.maxDistance >= 0.0f)) {
        return hits;
    }
    float reach = options.maxDistance;
    for (Collider* c : scene->FindObjectsOfType<Collider>()) {
        if (!c->IsActiveAndEnabled() || (c->bIsTrigger && !options.bHitTriggers)) {
            continue;
        }
        const int layer = c->GetSceneObject().Layer();
        // Layers must lie in 0..31 for the shift to be defined. With the default mask, layer 2
        // shifts the cleared bit down to 0 and is skipped.
        if (((options.layerMask >> layer) & 1u) == 0) {
            continue;
        }
        auto hit = c->Raycast(ray, reach);
        if (!hit) {
            continue;
        }
        RaycastHit h;
        h.collider = c;
        h.object = &c->GetSceneObject();
        h.tag = h.object->Tag();
        h.distance = hit->distance;
        h.point = ray.GetPoint(hit->distance);
        h.normal = hit->normal;
        if (closestOnly) {
            // After a hit at 8, a collider at 12 is asked with reach 8 and finds nothing, so the
            // list never holds more than one hit.
            reach = hit->distance;  // later colliders must be nearer
            hits.clear();
        }
        hits.push_back(std::move(h));
    }
    return hits;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, const RaycastOptions& options) {
    auto hits = collect(ray, options, true);
    if (hits.empty()) {
        return std::nullopt;
    }
    return std::move(hits.back());
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance,
                                           std::uint32_t layerMask) {
    RaycastOptions o;
    o.maxDistance = maxDistance;
    o.layerMask = layerMask;
    return Raycast(ray, o);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, const RaycastOptions& options) {
    auto hits = collect(ray, options, false);
    // A stable sort keeps hits at equal distances in the order the scene listed them.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    return hits;
}

glm::vec3 Physics::Gravity() { return gravity(); }
void Physics::SetGravity(const glm::vec3& g) { gravity() = g; }

}  // namespace engine
