// Registers the UI component types with a component registry (for templates) and the font
// loader with the built-in resources. Call once at start-up, before templates load; calling it
// again is harmless.
#pragma once

namespace engine {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);
// RegisterUiComponents(ComponentRegistry::Default()) once per process.
void RegisterUiComponentsOnce();

}  // namespace engine
