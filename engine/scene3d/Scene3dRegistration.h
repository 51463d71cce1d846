// Template registration of the 3D scene components, so that a template (or a model file's node
// extras) can describe them:
//
//     {"type": "ParticleSystem", "rateOverTime": 20, "startColor": "#FFCC00FF",
//      "bursts": [{"time": 0, "count": 30}], "texture": "fx/spark", "additive": true}
//     {"type": "Camera", "orthographic": true, "orthographicSize": 3, "cullingMask": 4294967263}
//     {"type": "Light", "lightType": "Point", "intensity": 2, "cookie": "fx/clouds"}
//
// Textures are resource paths (engine Resources). Call once at start-up (or use the Once form).
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterScene3dComponents(ComponentRegistry& registry);
// The 3D types in every engine's registry (ComponentRegistry::RegisterModule).
void RegisterScene3dComponentsOnce();

}  // namespace engine
