// Registers the UI component types with a component registry (for templates) and the font
// loader with the built-in resources. Call once at start-up, before templates load; calling it
// again is harmless.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);
// The UI types in every engine's registry (ComponentRegistry::RegisterModule).
void RegisterUiComponentsOnce();

}  // namespace engine
