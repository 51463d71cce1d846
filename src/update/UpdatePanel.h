// UpdatePanel: the window that downloads and installs a new app package through the host and
// shows its progress bar. Opened by class (WindowManager::Show<UpdatePanel>) from the template
// "prefabs/windows/UpdatePanel", which holds "bg/progress" (the bar's container, hidden until the
// first report), "bg/progress/bg" (its background, whose width is the full bar) and
// "bg/progress/bg/go" (the bar).
//
// Init() reads the bar, then asks the host (AndroidManager) to download and install the package
// at UserInfoManager's AppDownloadUrl; every progress text of the host that reads as a number
// moves the bar. Main thread only.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "src/app/Window.h"

namespace engine {
class ComponentRegistry;
}

namespace orvella {

// Registers UpdatePanel so that its template carries it; call once at start-up with the app's
// other components.
void RegisterUpdateComponents(engine::ComponentRegistry& registry);

class UpdatePanel : public Window {
    ORVELLA_COMPONENT(UpdatePanel)

public:
    static constexpr const char* SOUND_DOWNLOADING = "sounds/menu/downloading";

    void Init() override;
    // Shows the container on the first report (with the downloading sound and the remote-control
    // focus reset), then sets the bar to (full width - 5) / 100 * percent, below 2 % drawn as 1 %.
    void goProgress(int percent);
    // One progress text of the host: empty or non-numeric texts are ignored.
    void OnHostProgress(const std::string& text);

    float ProgressLength() const { return _iProgress_length; }

private:
    float _iProgress_length = 0.0f;
    engine::Ref<engine::SceneObject> _progress_go;  // the bar
    engine::Ref<engine::SceneObject> _progress;     // its container
};

}  // namespace orvella
