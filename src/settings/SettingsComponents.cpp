/*
 * Hands the settings components to the registry passed in and creates no window itself.
 */
#include "src/settings/SettingsComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/settings/ParentsPanel.h"
#include "src/settings/PrivacyPanel.h"
#include "src/settings/RegisterPanel.h"
#include "src/settings/ScanLoginCodePanel.h"
#include "src/settings/SettingPanel.h"
#include "src/settings/StoragePanel.h"

namespace orvella {

void RegisterSettingsComponents(engine::ComponentRegistry& r) {
    r.Register<ParentsPanel>();
    r.Register<StoragePanel>();
    r.Register<PrivacyPanel>();
    // The quoted text is the key by which a template fills the Register field, so changing it cuts
    // off templates using it.
    r.Register<SettingPanel>().Reference("Register", &SettingPanel::Register);
    r.Register<RegisterPanel>();
    r.Register<ScanLoginCodePanel>();
}

}  // namespace orvella
