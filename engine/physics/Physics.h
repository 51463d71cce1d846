// Physics queries over the colliders of a scene.
//
//     if (auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(touch), 500.0f)) {
//         if (hit->tag == "ModelBody") { … hit->object … }
//     }
//
// Layer masks: bit n stands for layer n. The default mask leaves out layer 2 ("Ignore
// Raycast"), as content expects.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/scene3d/Ray.h"

namespace engine {

class Collider;
class Scene;
class SceneObject;

inline constexpr int IGNORE_RAYCAST_LAYER = 2;
inline constexpr std::uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << IGNORE_RAYCAST_LAYER);
inline constexpr float RAYCAST_INFINITY = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    std::string tag;                // that object's tag
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

struct RaycastOptions {
    float maxDistance = RAYCAST_INFINITY;
    std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS;
    bool bHitTriggers = true;
    // The scene to search; null: the active scene.
    const Scene* scene = nullptr;
};

class Physics {
public:
    // The closest hit, or nothing (also for a ray with no direction).
    static std::optional<RaycastHit> Raycast(const Ray& ray, const RaycastOptions& options = {});
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance,
                                             std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, const RaycastOptions& options = {});

    // Gravity for rigid bodies, m/s².
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
};

}  // namespace engine
