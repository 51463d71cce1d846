/*
 * Picks the scene's lights that are enabled on active objects, and reads direction and position
 * from the object's transform at each call, so neither is cached.
 */
#include "engine/scene3d/Light.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

std::vector<Light*> Light::ActiveLights(const Scene& scene) {
    std::vector<Light*> out;
    for (Light* l : scene.FindObjectsOfType<Light>()) {
        if (l->IsActiveAndEnabled()) {
            out.push_back(l);
        }
    }
    return out;
}

glm::vec3 Light::Direction() const { return GetTransform().Forward(); }
glm::vec3 Light::Position() const { return GetTransform().Position(); }

}  // namespace engine
