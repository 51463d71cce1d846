// Registers the AR screens' component types with a registry, so that the templates
// ("prefabs/windows/ARCoursePanel", "prefabs/windows/ARIntroPanel", "prefabs/ARModelPanel")
// carry them. Call once at start-up, before the first template loads; a second call does nothing.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterArComponents(engine::ComponentRegistry& r);

}  // namespace orvella
