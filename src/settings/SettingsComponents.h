// Registers the windows of this folder with the component registry, so templates carry them.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace orvella {

void RegisterSettingsComponents(engine::ComponentRegistry& registry);

}  // namespace orvella
