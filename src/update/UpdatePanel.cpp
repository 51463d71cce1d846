/*
 * Starts the app download through the host when the window is initialised and turns the host's
 * text reports into a bar width. A report passes through OnHostProgress, which parses and clamps
 * it, to goProgress, which reveals the container and resizes the bar. Init must run first, since
 * it finds both objects and measures the full width.
 */
#include "src/update/UpdatePanel.h"

#include <charconv>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "src/app/AudioManager.h"
#include "src/app/RemoteController.h"
#include "src/net/UserInfoManager.h"
#include "src/platform/AndroidManager.h"

namespace orvella {

void RegisterUpdateComponents(engine::ComponentRegistry& registry) {
    registry.Register<UpdatePanel>();
}

void UpdatePanel::Init() {
    Window::Init();
    engine::SceneObject& root = GetSceneObject();
    if (engine::SceneObject* bg = root.Find("bg/progress/bg")) {
        if (const engine::RectTransform* rect = engine::AsRectTransform(bg->GetTransform())) {
            _iProgress_length = rect->Rect().width;
        }
    }
    _progress_go = root.Find("bg/progress/bg/go");
    _progress = root.Find("bg/progress");
    if (!_progress_go || !_progress) {
        engine::Log::Warn("UPDATE: the update window has no progress bar");
    }
    UserInfoManager* user = UserInfoManager::Instance();
    std::string url = user != nullptr ? user->AppDownloadUrl : std::string();
    // A report may come after the window is gone; the Ref then gives null and the report is
    // dropped.
    engine::Ref<UpdatePanel> self(this);
    AndroidManager::Instance().DownloadNewVersionApp(url, [self](std::string text) {
        if (UpdatePanel* panel = self.Get()) panel->OnHostProgress(text);
    });
}

void UpdatePanel::OnHostProgress(const std::string& text) {
    if (text.empty()) return;
    double value = 0;
    // A number at the start is enough: "42%" reads as 42, while " 42" fails on the space. The
    // self-comparison catches NaN.
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || value != value) {
        engine::Log::Warn("UPDATE: progress report '{}' is no number, ignored", text);
        return;
    }
    // Clamping comes before the cast, which would be undefined for a value too large for int. 250
    // becomes 100, and 57.9 is cut to 57.
    value = value < 0 ? 0 : (value > 100 ? 100 : value);
    goProgress(static_cast<int>(value));
}

void UpdatePanel::goProgress(int percent) {
    engine::SceneObject* container = _progress.Get();
    engine::SceneObject* bar = _progress_go.Get();
    if (container == nullptr || bar == nullptr) return;
    if (!container->ActiveSelf()) {
        AudioManager::Instance().PlaySound(SOUND_DOWNLOADING);
        RemoteController::Instance().ResetFirstTarget();
        container->SetActive(true);
    }
    // With a full width of 505, 50 % gives 500 / 100 * 50 = 250, and 0 % still shows 5.
    float shown = percent < 2 ? 1.0f : static_cast<float>(percent);
    if (engine::RectTransform* rect = engine::AsRectTransform(bar->GetTransform())) {
        glm::vec2 size = rect->SizeDelta();
        rect->SetSizeDelta({(_iProgress_length - 5.0f) / 100.0f * shown, size.y});
    }
}

}  // namespace orvella
