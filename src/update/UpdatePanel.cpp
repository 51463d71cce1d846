#include "src/update/UpdatePanel.h"

#include <charconv>

#include "engine/core/Log.h"
#include "src/net/UserPrompts.h"
#include "src/update/UpdateHost.h"

namespace orvella {

UpdatePanel::UpdatePanel(UpdatePanelView& view, UpdateHost& host, UserPrompts& prompts)
    : _view(view), _host(host), _prompts(prompts) {}

void UpdatePanel::Init(const std::string& appDownloadUrl) {
    _iProgress_length = _view.BackgroundWidth();
    _host.DownloadNewVersionApp(appDownloadUrl,
                                [this](const std::string& text) { OnHostProgress(text); });
}

void UpdatePanel::OnHostProgress(const std::string& text) {
    if (text.empty()) {
        return;
    }
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || value != value) {
        engine::Log::Warn("UPDATE: progress report '{}' is no number, ignored", text);
        return;
    }
    value = value < 0 ? 0 : (value > 100 ? 100 : value);
    goProgress(static_cast<int>(value));
}

void UpdatePanel::goProgress(int percent) {
    if (!_view.IsContainerShown()) {
        _prompts.PlaySound("sounds/menu/downloading");
        _view.ClearFocus();
        _view.ShowContainer();
    }
    float shown = percent < 2 ? 1.0f : static_cast<float>(percent);
    _view.SetBarWidth((_iProgress_length - 5.0f) / 100.0f * shown);
}

}  // namespace orvella
