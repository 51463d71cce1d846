// The behaviour components of model and background-scene content (animation events, props,
// flames, splashes, pulsing lights, drifting clouds, light cookies, picture animations, sky
// boxes, full-screen backdrops), registered for templates and glTF node extras with their
// fields. Lists of objects are [{"ref": path}, …]; pictures are resource paths.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterSceneBehaviours(engine::ComponentRegistry& registry);

}  // namespace orvella
