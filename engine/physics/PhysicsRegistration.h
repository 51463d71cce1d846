// Template registration of colliders and rigid bodies:
//
//     {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1], "isTrigger": false}
//     {"type": "SphereCollider", "radius": 0.5}
//     {"type": "Rigidbody", "useGravity": false, "freezeRotation": true}
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);
// The physics types in every engine's registry (ComponentRegistry::RegisterModule).
void RegisterPhysicsComponentsOnce();

}  // namespace engine
