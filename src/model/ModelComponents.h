// Registers the model module's component types with the component registry, so the templates
// ("prefabs/windows/ModelSelectPanel", "prefabs/ModelPanel" …) carry them. Call once at
// start-up, after the app's own components and before templates load; calling again is harmless.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterModelComponents(engine::ComponentRegistry& registry);

}  // namespace orvella
