// Registers the planet views' component types (PlanetCamManager, PlanetPanel, RelativePanel)
// with a registry, so the model screen can attach them by type name for the solar-system
// course; the behaviours its content carries come with the model module's registration. Call
// once at start-up, after the model module's types; a second call does nothing.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterPlanetComponents(engine::ComponentRegistry& r);

}  // namespace orvella
