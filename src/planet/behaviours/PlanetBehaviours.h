// Registers the solar-system content's behaviours (RotateAround, RotationAroundPlanet,
// RevealNightEarthTexture, RevealingLightRotation) with their content fields, so templates and
// glTF node extras create them by type name. Transforms are {"ref": path}; calling again is
// harmless.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterPlanetBehaviours(engine::ComponentRegistry& registry);

}  // namespace orvella
