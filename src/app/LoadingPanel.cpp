/*
 * Gives the user a way out while the loading overlay is up: Start prepares the on-screen button
 * for touch mode, and Update polls the quit keys in either mode.
 */
#include "src/app/LoadingPanel.h"

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Window.h"

namespace orvella {

void LoadingPanel::Start() {
    engine::SceneObject* back = Window::FindBack(GetSceneObject());
    if (back == nullptr) {
        return;
    }
    const bool remote = GameManager::Instance().RemoteControl;
    // Remote mode hides the button and adds no listener, which leaves the keys polled in Update.
    back->SetActive(!remote);
    if (!remote) {
        engine::ui::AddButtonListener(
            *back, [] { GameManager::QuitApp(); },
            [] { AudioManager::Instance().PlayButtonAudio(); });
    }
}

void LoadingPanel::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) ||
        engine::Input::GetKeyDown(engine::KeyCode::Home)) {
        GameManager::QuitApp();
    }
}

}  // namespace orvella
