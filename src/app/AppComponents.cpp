/*
 * Fills a component registry with the types that templates may carry. The engine's UI and 3D
 * types, the sound loader and the text-fit type go in first, then the shell's own windows and
 * managers, and the settings types last. Some types also list members by name, which lets a
 * template set plain values or point at other objects.
 */
#include "src/app/AppComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiRegistration.h"
#include "src/app/ActivityPanel.h"
#include "src/app/AudioManager.h"
#include "src/app/ConfirmPanel.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/LoadingPanel.h"
#include "src/app/MainPanel.h"
#include "src/app/MenuPanel.h"
#include "src/app/RemoteController.h"
#include "src/app/StartPanel.h"
#include "src/app/TextFit.h"
#include "src/app/Timing.h"
#include "src/app/WindowManager.h"
#include "src/platform/AnalysisManager.h"
#include "src/platform/AndroidManager.h"
#include "src/platform/InitAndroidSDK.h"
#include "src/settings/SettingsComponents.h"

namespace orvella {

void RegisterAppComponents(engine::ComponentRegistry& r) {
    engine::RegisterUiComponents(r);
    engine::RegisterScene3dComponents(r);
    RegisterBuiltinAudioLoader();
    RegisterTextFit(r);

    r.Register<MainPanel>();
    r.Register<ConfirmPanel>();
    r.Register<GameShare>();
    r.Register<LoadingPanel>();
    r.Register<WindowManager>();
    r.Register<AudioManager>();
    // The text is the name the member is registered under and is independent of the C++ name.
    // Changing it would stop it matching template data written with the old name.
    r.Register<RemoteController>().Reference("UiEventSource", &RemoteController::UiEventSource);
    r.Register<GameManager>()
        .Field("RemoteControl", &GameManager::RemoteControl)
        .Field("WatchMode", &GameManager::WatchMode)
        .Field("DebugMode", &GameManager::DebugMode)
        .Field("UserSystem", &GameManager::UserSystem);
    r.Register<MenuPanel>();
    r.Register<StartPanel>()
        .Reference("TrContent", &StartPanel::TrContent)
        .Reference("TrDot", &StartPanel::TrDot);
    r.Register<ActivityPanel>();
    r.Register<AnalysisManager>();
    r.Register<AndroidManager>();
    r.Register<InitAndroidSDK>();
    RegisterSettingsComponents(r);
}

void RegisterAppComponentsOnce() {
    // Passes the function itself rather than a filled registry, so the same list can be applied to
    // more than one registry.
    engine::ComponentRegistry::RegisterModule("app", RegisterAppComponents);
}

}  // namespace orvella
