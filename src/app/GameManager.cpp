#include "src/app/GameManager.h"

#include "engine/core/Application.h"
#include "engine/ui/UiUtils.h"
#include "src/app/MainPanel.h"

namespace orvella {

void GameManager::GoLoadingPanel(bool show) {
    if (!show) {
        if (engine::SceneObject* panel = _loadingPanel.Get()) {
            panel->Destroy();
        }
        _loadingPanel.Reset();
        return;
    }
    if (_loadingPanel) {
        return;
    }
    MainPanel* main = MainPanel::Find();
    engine::SceneObject* high = main != nullptr ? main->GetHighPanel() : nullptr;
    if (high == nullptr) {
        return;
    }
    _loadingPanel = engine::ui::AddChild(LOADING_PANEL_PATH, high);
}

void GameManager::QuitApp() { engine::Application::Quit(); }

}  // namespace orvella
