// Registers the shell's component types with the component registry, so templates carry them
// ("prefabs/windows/ConfirmPanel" has a ConfirmPanel on its root, the root scene a MainPanel …),
// together with the UI and 3D modules' types and the built-in sound loader. Call once at start-up,
// before templates load; calling again is harmless.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterAppComponents(engine::ComponentRegistry& registry);
// The app's types in every engine's registry (ComponentRegistry::RegisterModule).
void RegisterAppComponentsOnce();

}  // namespace orvella
