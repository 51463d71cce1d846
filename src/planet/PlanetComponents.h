// Registers the planet views' component types (PlanetCamManager, PlanetPanel, RelativePanel)
// with a registry, so the model screen can attach them by type name for the solar-system
// course, and the behaviours the course's content carries (RegisterPlanetBehaviours). Call once at start-up, after the model module's types; a second call does nothing.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterPlanetComponents(engine::ComponentRegistry& r);

}  // namespace orvella
