// UpdatePanel: the window that downloads and installs a new app package through the host and
// shows its progress bar. The window's widgets are reached through UpdatePanelView so that the
// logic runs (and is tested) without the UI layer; the app's window binds the view to
// "bg/progress" (container), "bg/progress/bg" (background) and "bg/progress/bg/go" (bar).
#pragma once

#include <functional>
#include <string>

namespace orvella {

class UpdateHost;
class UserPrompts;

class UpdatePanelView {
public:
    virtual ~UpdatePanelView() = default;
    virtual float BackgroundWidth() const = 0;
    virtual bool IsContainerShown() const = 0;
    virtual void ShowContainer() = 0;
    virtual void SetBarWidth(float width) = 0;  // the height stays
    virtual void ClearFocus() = 0;              // remote-control focus
};

class UpdatePanel {
public:
    UpdatePanel(UpdatePanelView& view, UpdateHost& host, UserPrompts& prompts);

    // Reads the bar's full width, then asks the host to download the package at url.
    void Init(const std::string& appDownloadUrl);
    void goProgress(int percent);
    // One progress report of the host: a number text; empty or non-numeric texts are ignored.
    void OnHostProgress(const std::string& text);

private:
    UpdatePanelView& _view;
    UpdateHost& _host;
    UserPrompts& _prompts;
    float _iProgress_length = 0.0f;
};

}  // namespace orvella
