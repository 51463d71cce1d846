// GameManager: the application controller's state that the whole shell reads — the channel, the
// mode flags, the direct-launch names — and the references to the full screens and the loading
// overlay it owns.
//
// This file holds what the window stack, the audio manager, the remote controller and the
// platform bridge rely on. The start-up sequence, the screen switching (GoMenuPanel,
// GoModelPanel …), the direct launch and the voice commands belong to the controller's own
// module and join this class there.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "src/app/PersistentSingleton.h"
#include "src/net/SignalType.h"

namespace orvella {

class GameManager : public PersistentSingleton<GameManager> {
    ORVELLA_COMPONENT(GameManager)

public:
    static constexpr const char* LOADING_PANEL_PATH = "prefabs/LoadingPanel";

    // TV mode: the interface is driven by the arrow, OK and back keys; on-screen back buttons
    // are hidden.
    bool RemoteControl = false;
    bool WatchMode = false;
    bool DebugMode = false;
    bool UserSystem = true;
    SignalType Signal = SignalType::tarv;
    static inline bool TestServer = false;

    std::string StrInitedMsg;
    // In a direct launch, the window that counts as the launched screen.
    std::string DirectlyName;
    std::string DirectlyModelId;
    std::string DirectlyTestId;

    // The main menu screen on the low layer, or none. The menu registers itself here when the
    // controller creates it.
    engine::SceneObject* GetMenuPanelObject() const { return _menuPanel.Get(); }
    void SetMenuPanelObject(engine::SceneObject* menu) { _menuPanel = menu; }

    // The loading overlay: true attaches "prefabs/LoadingPanel" to the high layer (once), false
    // destroys it.
    void GoLoadingPanel(bool show);
    engine::SceneObject* GetLoadingPanelObject() const { return _loadingPanel.Get(); }

    // Ends the app after the current frame.
    static void QuitApp();

private:
    engine::Ref<engine::SceneObject> _menuPanel;
    engine::Ref<engine::SceneObject> _loadingPanel;
};

}  // namespace orvella
