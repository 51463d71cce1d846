/*
 * Makes the two settings panels known to the registry by type; a further panel needs its own line
 * here.
 */
#include "src/settings/SettingsComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/settings/ParentsPanel.h"
#include "src/settings/PrivacyPanel.h"

namespace orvella {

void RegisterSettingsComponents(engine::ComponentRegistry& r) {
    r.Register<ParentsPanel>();
    r.Register<PrivacyPanel>();
}

}  // namespace orvella
